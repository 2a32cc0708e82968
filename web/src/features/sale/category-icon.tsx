// A category chip's icon, by the icon name the business gave the category;
// a name the till does not know draws nothing rather than a wrong picture.
import {
  Apple,
  Beef,
  Coffee,
  Cookie,
  Croissant,
  CupSoda,
  Droplet,
  Fish,
  IceCreamCone,
  Milk,
  Nut,
  Pizza,
  Salad,
  Sandwich,
  Snowflake,
  SprayCan,
  Wheat,
  Wine,
  type LucideIcon,
} from "lucide-react";

const ICONS: Record<string, LucideIcon> = {
  apple: Apple,
  beef: Beef,
  coffee: Coffee,
  cookie: Cookie,
  croissant: Croissant,
  "cup-soda": CupSoda,
  droplet: Droplet,
  fish: Fish,
  "ice-cream-cone": IceCreamCone,
  milk: Milk,
  nut: Nut,
  pizza: Pizza,
  salad: Salad,
  sandwich: Sandwich,
  snowflake: Snowflake,
  "spray-can": SprayCan,
  wheat: Wheat,
  wine: Wine,
};

export function CategoryIcon({ name }: { name: string | null }) {
  const Icon = name ? ICONS[name] : undefined;
  return Icon ? <Icon size={14} aria-hidden="true" /> : null;
}

/** A colour the chip may wear: a plain hex colour, nothing else from outside reaches the style. */
export function chipColour(color: string | null): string | undefined {
  return color && /^#[0-9a-f]{3}([0-9a-f]{3})?$/i.test(color) ? color : undefined;
}
