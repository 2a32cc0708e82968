// What the café's dishes are made with: the recipe of one serving of a few
// menu items, for the till's details sheet. Ingredients are stock the shop
// buys and does not sell, so their variants are not in the catalogue.
import type { ProductComposition } from "../../../contract/server.js";
import type { DemoProduct } from "./catalogue.js";

type Recipe = [name: string, quantity: number, uom: string | null][];

const recipes: Record<string, Recipe> = {
  "Cheese croissant": [
    ["Croissant dough", 1, null],
    ["Akkawi cheese", 40, "g"],
    ["Butter", 10, "g"],
  ],
  "Halloumi sandwich": [
    ["Halloumi", 80, "g"],
    ["Markouk bread", 1, null],
    ["Tomato", 30, "g"],
    ["Fresh mint", 2, "g"],
  ],
  "Falafel wrap": [
    ["Falafel", 4, null],
    ["Arabic bread", 1, null],
    ["Tahini sauce", 30, "ml"],
    ["Pickled turnips", 20, "g"],
  ],
  "Chicken shawarma wrap": [
    ["Chicken shawarma", 120, "g"],
    ["Arabic bread", 1, null],
    ["Garlic sauce", 25, "g"],
    ["Pickled cucumbers", 15, "g"],
  ],
  Tabbouleh: [
    ["Parsley", 60, "g"],
    ["Bulgur", 15, "g"],
    ["Tomato", 50, "g"],
    ["Lemon juice", 15, "ml"],
    ["Olive oil", 10, "ml"],
  ],
};

const ingredientId = (name: string) => `ing_${name.toLowerCase().replace(/[^a-z]+/g, "_")}`;

/** A product's composition; a product made to no recipe is made with nothing. */
export function compositionOf(product: DemoProduct): ProductComposition {
  const recipe = recipes[product.en] ?? [];
  return {
    ingredients: recipe.map(([name, quantity, uom]) => ({ variantId: ingredientId(name), name, quantity, uom })),
    availableServings: product.sellsFromRecipe ? product.availableServings : null,
  };
}
