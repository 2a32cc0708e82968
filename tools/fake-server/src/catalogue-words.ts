// The words the demo catalogue is made of: a Lebanese neighbourhood
// supermarket with a café counter, its departments, the goods on its
// shelves and the ways they come (kinds and sizes), in English, French and
// Arabic. Arabic adjectives agree with the noun, so a good whose Arabic name
// is feminine says so (`f`) and takes the feminine form of a kind.

export interface Words {
  en: string;
  fr: string;
  ar: string;
}

/** A kind of a good ("organic", "sugar-free"); `arF` is the Arabic form after a feminine noun. */
export interface Kind extends Words {
  arF?: string;
}

export interface Good extends Words {
  f?: boolean;
  /** The size list of the department this good uses instead of the department's own. */
  sizes?: string;
  /** Indices into the department's kinds that suit this good; all when absent. */
  kinds?: number[];
}

export interface Department extends Words {
  key: string;
  skuPrefix: string;
  icon: string;
  color: string;
  /** Sold by weight at the counter (priced per kilogram, weighed or labelled by the scales). */
  weighed?: boolean;
  /** Dollar price range of one unit (or one kilogram). */
  price: [number, number];
  kinds: Kind[];
  sizes: Record<string, Words[]>;
  goods: Good[];
}

const plain: Kind = { en: "", fr: "", ar: "" };
const organic: Kind = { en: "organic", fr: "bio", ar: "عضوي", arF: "عضوية" };
const fromLebanon: Kind = { en: "from Lebanon", fr: "du Liban", ar: "من لبنان" };
const fromTurkey: Kind = { en: "from Turkey", fr: "de Turquie", ar: "من تركيا" };
const familySize: Kind = { en: "family size", fr: "format familial", ar: "حجم عائلي" };
const sugarFree: Kind = { en: "sugar-free", fr: "sans sucre", ar: "بدون سكر" };

const perKilo: Record<string, Words[]> = { kg: [{ en: "", fr: "", ar: "" }] };

const grams = (list: number[]): Words[] =>
  list.map((g) =>
    g >= 1000 ? { en: `${g / 1000} kg`, fr: `${g / 1000} kg`, ar: `${g / 1000} كغ` } : { en: `${g} g`, fr: `${g} g`, ar: `${g} غ` },
  );
const litres = (list: number[]): Words[] =>
  list.map((ml) =>
    ml >= 1000 ? { en: `${ml / 1000} L`, fr: `${ml / 1000} L`, ar: `${ml / 1000} ل` } : { en: `${ml} ml`, fr: `${ml} ml`, ar: `${ml} مل` },
  );
const pieces = (list: number[]): Words[] =>
  list.map((n) =>
    n === 1 ? { en: "1 piece", fr: "1 pièce", ar: "قطعة واحدة" } : { en: `${n} pieces`, fr: `${n} pièces`, ar: `${n} قطع` },
  );
const packsOf = (list: number[]): Words[] => list.map((n) => ({ en: `pack of ${n}`, fr: `lot de ${n}`, ar: `عبوة ${n}` }));

export const departments: Department[] = [
  {
    key: "fruit-veg",
    skuPrefix: "FRV",
    icon: "apple",
    color: "#3f9b4a",
    weighed: true,
    price: [0.8, 6],
    en: "Fruits & Vegetables",
    fr: "Fruits et légumes",
    ar: "فواكه وخضار",
    kinds: [fromLebanon, { en: "from Egypt", fr: "d'Égypte", ar: "من مصر" }, fromTurkey, organic],
    sizes: perKilo,
    goods: [
      { en: "Apples", fr: "Pommes", ar: "تفاح" },
      { en: "Bananas", fr: "Bananes", ar: "موز" },
      { en: "Oranges", fr: "Oranges", ar: "برتقال" },
      { en: "Lemons", fr: "Citrons", ar: "حامض" },
      { en: "Tomatoes", fr: "Tomates", ar: "بندورة", f: true },
      { en: "Cucumbers", fr: "Concombres", ar: "خيار" },
      { en: "Potatoes", fr: "Pommes de terre", ar: "بطاطا", f: true },
      { en: "Onions", fr: "Oignons", ar: "بصل" },
      { en: "Carrots", fr: "Carottes", ar: "جزر" },
      { en: "Grapes", fr: "Raisins", ar: "عنب" },
      { en: "Peaches", fr: "Pêches", ar: "دراق" },
      { en: "Apricots", fr: "Abricots", ar: "مشمش" },
      { en: "Cherries", fr: "Cerises", ar: "كرز" },
      { en: "Courgettes", fr: "Courgettes", ar: "كوسا", f: true },
      { en: "Aubergines", fr: "Aubergines", ar: "باذنجان" },
      { en: "Green peppers", fr: "Poivrons verts", ar: "فليفلة خضراء", f: true },
      { en: "Pears", fr: "Poires", ar: "إجاص" },
      { en: "Figs", fr: "Figues", ar: "تين" },
      { en: "Watermelon", fr: "Pastèque", ar: "بطيخ" },
      { en: "Garlic", fr: "Ail", ar: "ثوم" },
      { en: "Pomegranates", fr: "Grenades", ar: "رمان" },
      { en: "Strawberries", fr: "Fraises", ar: "فريز" },
      { en: "Parsley", fr: "Persil", ar: "بقدونس" },
      { en: "Mint", fr: "Menthe", ar: "نعناع" },
    ],
  },
  {
    key: "butcher",
    skuPrefix: "BUT",
    icon: "beef",
    color: "#b5443a",
    weighed: true,
    price: [5, 22],
    en: "Butcher & Deli",
    fr: "Boucherie et traiteur",
    ar: "ملحمة ومأكولات جاهزة",
    kinds: [
      fromLebanon,
      { en: "from Brazil", fr: "du Brésil", ar: "من البرازيل" },
      { en: "from Australia", fr: "d'Australie", ar: "من أستراليا" },
    ],
    sizes: perKilo,
    goods: [
      { en: "Minced beef", fr: "Bœuf haché", ar: "لحمة بقر مفرومة", f: true },
      { en: "Lamb chops", fr: "Côtelettes d'agneau", ar: "ريش غنم" },
      { en: "Chicken breast", fr: "Blanc de poulet", ar: "صدر دجاج" },
      { en: "Chicken wings", fr: "Ailes de poulet", ar: "جوانح دجاج" },
      { en: "Whole chicken", fr: "Poulet entier", ar: "دجاج كامل" },
      { en: "Turkey slices", fr: "Tranches de dinde", ar: "شرائح حبش", f: true },
      { en: "Beef fillet", fr: "Filet de bœuf", ar: "فيليه بقر" },
      { en: "Leg of lamb", fr: "Gigot d'agneau", ar: "فخذ غنم" },
      { en: "Makanek sausages", fr: "Saucisses makanek", ar: "مقانق", f: true },
      { en: "Soujouk", fr: "Soujouk", ar: "سجق" },
      { en: "Halloumi", fr: "Halloumi", ar: "حلوم" },
      { en: "Akkawi cheese", fr: "Fromage akkawi", ar: "جبنة عكاوي", f: true },
      { en: "Feta cheese", fr: "Feta", ar: "جبنة فيتا", f: true },
      { en: "Kashkaval", fr: "Kachkaval", ar: "قشقوان" },
      { en: "Black olives", fr: "Olives noires", ar: "زيتون أسود" },
      { en: "Green olives", fr: "Olives vertes", ar: "زيتون أخضر" },
      { en: "Basterma", fr: "Basterma", ar: "بسطرما", f: true },
      { en: "Smoked turkey", fr: "Dinde fumée", ar: "حبش مدخن" },
    ],
  },
  {
    key: "roastery",
    skuPrefix: "ROA",
    icon: "nut",
    color: "#8a5a2b",
    weighed: true,
    price: [4, 30],
    en: "Roastery",
    fr: "Torréfaction",
    ar: "محمصة",
    kinds: [
      fromLebanon,
      { en: "from Iran", fr: "d'Iran", ar: "من إيران" },
      fromTurkey,
      { en: "from the USA", fr: "des États-Unis", ar: "من أميركا" },
    ],
    sizes: perKilo,
    goods: [
      { en: "Pistachios", fr: "Pistaches", ar: "فستق حلبي" },
      { en: "Cashews", fr: "Noix de cajou", ar: "كاجو" },
      { en: "Almonds", fr: "Amandes", ar: "لوز" },
      { en: "Walnuts", fr: "Noix", ar: "جوز" },
      { en: "Hazelnuts", fr: "Noisettes", ar: "بندق" },
      { en: "Peanuts", fr: "Cacahuètes", ar: "فستق عبيد" },
      { en: "Pumpkin seeds", fr: "Graines de courge", ar: "بزر يقطين" },
      { en: "Sunflower seeds", fr: "Graines de tournesol", ar: "بزر دوار الشمس" },
      { en: "Roasted chickpeas", fr: "Pois chiches grillés", ar: "قضامة", f: true },
      { en: "Dates", fr: "Dattes", ar: "تمر" },
      { en: "Dried apricots", fr: "Abricots secs", ar: "مشمش مجفف" },
      { en: "Raisins", fr: "Raisins secs", ar: "زبيب" },
      { en: "Dried figs", fr: "Figues sèches", ar: "تين مجفف" },
      { en: "Coffee beans", fr: "Café en grains", ar: "بن حب" },
    ],
  },
  {
    key: "dairy",
    skuPrefix: "DAI",
    icon: "milk",
    color: "#4a86c5",
    price: [0.9, 4],
    en: "Dairy & Eggs",
    fr: "Produits laitiers et œufs",
    ar: "ألبان وبيض",
    kinds: [plain, organic, { en: "lactose-free", fr: "sans lactose", ar: "بدون لاكتوز" }, familySize],
    sizes: { pot: grams([200, 500, 1000, 2000]), bottle: litres([250, 500, 1000, 2000]), eggs: pieces([6, 12, 15, 30]) },
    goods: [
      { en: "Laban yoghurt", fr: "Yaourt laban", ar: "لبن", sizes: "pot" },
      { en: "Labneh", fr: "Labné", ar: "لبنة", f: true, sizes: "pot" },
      { en: "Milk", fr: "Lait", ar: "حليب", sizes: "bottle" },
      { en: "Ayran", fr: "Ayran", ar: "عيران", sizes: "bottle" },
      { en: "Butter", fr: "Beurre", ar: "زبدة", f: true, sizes: "pot" },
      { en: "Cream cheese", fr: "Fromage à tartiner", ar: "جبنة كريمة", f: true, sizes: "pot" },
      { en: "White cheese", fr: "Fromage blanc", ar: "جبنة بيضاء", f: true, sizes: "pot" },
      { en: "Ashta cream", fr: "Crème ashta", ar: "قشطة", f: true, sizes: "pot" },
      { en: "Chocolate milk", fr: "Lait au chocolat", ar: "حليب بالشوكولا", sizes: "bottle" },
      { en: "Eggs", fr: "Œufs", ar: "بيض", sizes: "eggs", kinds: [0, 1] },
    ],
  },
  {
    key: "bakery",
    skuPrefix: "BAK",
    icon: "croissant",
    color: "#d0902f",
    price: [0.4, 2.5],
    en: "Bakery",
    fr: "Boulangerie",
    ar: "مخبز",
    kinds: [plain, { en: "with whole wheat", fr: "à la farine complète", ar: "بالقمح الكامل" }, familySize],
    sizes: { pieces: pieces([1, 4, 6, 12, 24]) },
    goods: [
      { en: "Arabic bread", fr: "Pain libanais", ar: "خبز عربي" },
      { en: "Kaak", fr: "Kaak", ar: "كعك" },
      { en: "Croissant", fr: "Croissant", ar: "كرواسان" },
      { en: "Za'atar manousheh", fr: "Man'ouché au zaatar", ar: "منقوشة زعتر", f: true },
      { en: "Cheese manousheh", fr: "Man'ouché au fromage", ar: "منقوشة جبنة", f: true },
      { en: "Sandwich loaf", fr: "Pain de mie", ar: "خبز توست" },
      { en: "French bread", fr: "Baguette", ar: "خبز فرنجي" },
      { en: "Meat sfiha", fr: "Sfiha à la viande", ar: "صفيحة لحمة", f: true },
      { en: "Date maamoul", fr: "Maamoul aux dattes", ar: "معمول بالتمر" },
      { en: "Pistachio maamoul", fr: "Maamoul aux pistaches", ar: "معمول بالفستق" },
      { en: "Baklava", fr: "Baklava", ar: "بقلاوة", f: true },
      { en: "Knefeh", fr: "Knéfé", ar: "كنافة", f: true },
      { en: "Sesame bread", fr: "Pain au sésame", ar: "خبز بالسمسم" },
      { en: "Spinach fatayer", fr: "Fatayer aux épinards", ar: "فطاير سبانخ", f: true },
      { en: "Sfouf cake", fr: "Gâteau sfouf", ar: "صفوف" },
    ],
  },
  {
    key: "beverages",
    skuPrefix: "BEV",
    icon: "cup-soda",
    color: "#e0622f",
    price: [0.4, 2],
    en: "Beverages",
    fr: "Boissons",
    ar: "مشروبات",
    kinds: [plain, sugarFree, { en: "in a glass bottle", fr: "en bouteille de verre", ar: "في قنينة زجاج" }, familySize],
    sizes: { drink: litres([250, 330, 1000, 1500]) },
    goods: [
      { en: "Orange juice", fr: "Jus d'orange", ar: "عصير برتقال" },
      { en: "Apple juice", fr: "Jus de pomme", ar: "عصير تفاح" },
      { en: "Mango juice", fr: "Jus de mangue", ar: "عصير مانغا" },
      { en: "Pineapple juice", fr: "Jus d'ananas", ar: "عصير أناناس" },
      { en: "Lemonade", fr: "Citronnade", ar: "ليموناضة", f: true },
      { en: "Mineral water", fr: "Eau minérale", ar: "مياه معدنية", f: true, kinds: [0, 2, 3] },
      { en: "Sparkling water", fr: "Eau gazeuse", ar: "مياه غازية", f: true, kinds: [0, 2, 3] },
      { en: "Cola", fr: "Cola", ar: "كولا" },
      { en: "Iced tea", fr: "Thé glacé", ar: "شاي مثلج" },
      { en: "Jallab", fr: "Jallab", ar: "جلاب" },
      { en: "Tamarind drink", fr: "Boisson au tamarin", ar: "شراب التمر الهندي" },
      { en: "Rose syrup", fr: "Sirop de rose", ar: "شراب الورد" },
      { en: "Energy drink", fr: "Boisson énergisante", ar: "مشروب طاقة" },
    ],
  },
  {
    key: "pantry",
    skuPrefix: "PAN",
    icon: "wheat",
    color: "#a88a3c",
    price: [0.7, 5],
    en: "Pantry",
    fr: "Épicerie",
    ar: "مؤونة",
    kinds: [plain, organic, fromLebanon, familySize],
    sizes: { dry: grams([500, 1000, 2000, 5000]), oil: litres([500, 1000, 2000, 4000]), jar: grams([250, 400, 700, 1000]) },
    goods: [
      { en: "Rice", fr: "Riz", ar: "أرز", sizes: "dry" },
      { en: "Bulgur", fr: "Boulgour", ar: "برغل", sizes: "dry" },
      { en: "Lentils", fr: "Lentilles", ar: "عدس", sizes: "dry" },
      { en: "Chickpeas", fr: "Pois chiches", ar: "حمص حب", sizes: "dry" },
      { en: "Fava beans", fr: "Fèves", ar: "فول", sizes: "dry" },
      { en: "Pasta", fr: "Pâtes", ar: "معكرونة", f: true, sizes: "dry" },
      { en: "Flour", fr: "Farine", ar: "طحين", sizes: "dry" },
      { en: "Sugar", fr: "Sucre", ar: "سكر", sizes: "dry", kinds: [0, 1, 3] },
      { en: "Salt", fr: "Sel", ar: "ملح", sizes: "jar", kinds: [0, 2] },
      { en: "Olive oil", fr: "Huile d'olive", ar: "زيت زيتون", sizes: "oil" },
      { en: "Sunflower oil", fr: "Huile de tournesol", ar: "زيت دوار الشمس", sizes: "oil" },
      { en: "Tahini", fr: "Tahiné", ar: "طحينة", f: true, sizes: "jar" },
      { en: "Za'atar", fr: "Zaatar", ar: "زعتر", sizes: "jar" },
      { en: "Sumac", fr: "Sumac", ar: "سماق", sizes: "jar" },
      { en: "Grape molasses", fr: "Mélasse de raisin", ar: "دبس عنب", sizes: "jar" },
      { en: "Pomegranate molasses", fr: "Mélasse de grenade", ar: "دبس رمان", sizes: "jar" },
      { en: "Honey", fr: "Miel", ar: "عسل", sizes: "jar" },
      { en: "Apricot jam", fr: "Confiture d'abricots", ar: "مربى المشمش", sizes: "jar" },
      { en: "Fig jam", fr: "Confiture de figues", ar: "مربى التين", sizes: "jar" },
      { en: "Hummus in a tin", fr: "Houmous en boîte", ar: "حمص معلب", sizes: "jar" },
      { en: "Tuna in a tin", fr: "Thon en boîte", ar: "تونة معلبة", f: true, sizes: "jar" },
      { en: "Tomato paste", fr: "Concentré de tomate", ar: "رب البندورة", sizes: "jar" },
      { en: "Sweet corn in a tin", fr: "Maïs en boîte", ar: "ذرة معلبة", f: true, sizes: "jar" },
      { en: "Foul moudammas", fr: "Foul moudammas", ar: "فول مدمس", sizes: "jar" },
    ],
  },
  {
    key: "snacks",
    skuPrefix: "SNK",
    icon: "cookie",
    color: "#c0508a",
    price: [0.3, 2.5],
    en: "Snacks & Sweets",
    fr: "Snacks et confiseries",
    ar: "تسالي وحلويات",
    kinds: [
      plain,
      { en: "with hazelnuts", fr: "aux noisettes", ar: "بالبندق" },
      { en: "with honey", fr: "au miel", ar: "بالعسل" },
      familySize,
    ],
    sizes: { bag: grams([40, 80, 150, 300, 500]) },
    goods: [
      { en: "Potato crisps", fr: "Chips", ar: "رقائق بطاطا", f: true, kinds: [0, 3] },
      { en: "Chocolate bar", fr: "Tablette de chocolat", ar: "لوح شوكولا" },
      { en: "Biscuits", fr: "Biscuits", ar: "بسكويت" },
      { en: "Halva", fr: "Halva", ar: "حلاوة", f: true },
      { en: "Turkish delight", fr: "Loukoum", ar: "راحة الحلقوم", f: true },
      { en: "Popcorn", fr: "Pop-corn", ar: "بوشار" },
      { en: "Salted crackers", fr: "Crackers salés", ar: "بسكويت مالح", kinds: [0, 3] },
      { en: "Chewing gum", fr: "Chewing-gum", ar: "علكة", f: true, kinds: [0, 3] },
      { en: "Sponge cake", fr: "Gâteau moelleux", ar: "كيك" },
      { en: "Dark chocolate", fr: "Chocolat noir", ar: "شوكولا داكنة", f: true },
      { en: "Sesame bars", fr: "Barres au sésame", ar: "سمسمية", f: true },
    ],
  },
  {
    key: "household",
    skuPrefix: "HOU",
    icon: "spray-can",
    color: "#5b6fb0",
    price: [1, 5],
    en: "Household",
    fr: "Entretien",
    ar: "منظفات ولوازم المنزل",
    kinds: [
      plain,
      { en: "lemon scent", fr: "parfum citron", ar: "برائحة الحامض" },
      { en: "lavender scent", fr: "parfum lavande", ar: "برائحة الخزامى" },
      { en: "unscented", fr: "sans parfum", ar: "بدون رائحة" },
    ],
    sizes: { liquid: litres([500, 1000, 3000, 5000]), rolls: packsOf([4, 8, 12, 24]) },
    goods: [
      { en: "Washing-up liquid", fr: "Liquide vaisselle", ar: "سائل جلي", sizes: "liquid" },
      { en: "Laundry detergent", fr: "Lessive", ar: "مسحوق غسيل", sizes: "liquid" },
      { en: "Bleach", fr: "Eau de Javel", ar: "كلور", sizes: "liquid" },
      { en: "Floor cleaner", fr: "Nettoyant sol", ar: "منظف أرضيات", sizes: "liquid" },
      { en: "Glass cleaner", fr: "Nettoyant vitres", ar: "منظف زجاج", sizes: "liquid" },
      { en: "Fabric softener", fr: "Adoucissant", ar: "منعم أقمشة", sizes: "liquid" },
      { en: "Kitchen towels", fr: "Essuie-tout", ar: "محارم مطبخ", sizes: "rolls" },
      { en: "Toilet paper", fr: "Papier toilette", ar: "ورق حمام", sizes: "rolls" },
      { en: "Tissues", fr: "Mouchoirs", ar: "محارم", sizes: "rolls" },
      { en: "Bin bags", fr: "Sacs poubelle", ar: "أكياس نفايات", sizes: "rolls" },
      { en: "Sponges", fr: "Éponges", ar: "إسفنج", sizes: "rolls" },
      { en: "Hand soap", fr: "Savon liquide", ar: "صابون سائل", sizes: "liquid" },
    ],
  },
  {
    key: "personal-care",
    skuPrefix: "PCA",
    icon: "droplet",
    color: "#2f9e9a",
    price: [1, 6],
    en: "Personal Care",
    fr: "Hygiène et beauté",
    ar: "عناية شخصية",
    kinds: [
      plain,
      { en: "for sensitive skin", fr: "pour peau sensible", ar: "للبشرة الحساسة" },
      { en: "with argan oil", fr: "à l'huile d'argan", ar: "بزيت الأرغان" },
      { en: "travel size", fr: "format voyage", ar: "حجم السفر" },
    ],
    sizes: { bottle: litres([100, 250, 400, 750]), count: packsOf([1, 3, 10, 40]) },
    goods: [
      { en: "Shampoo", fr: "Shampooing", ar: "شامبو", sizes: "bottle" },
      { en: "Conditioner", fr: "Après-shampooing", ar: "بلسم", sizes: "bottle" },
      { en: "Shower gel", fr: "Gel douche", ar: "جل استحمام", sizes: "bottle" },
      { en: "Olive oil soap", fr: "Savon à l'huile d'olive", ar: "صابون زيت الزيتون", sizes: "count" },
      { en: "Toothpaste", fr: "Dentifrice", ar: "معجون أسنان", sizes: "bottle" },
      { en: "Toothbrush", fr: "Brosse à dents", ar: "فرشاة أسنان", f: true, sizes: "count" },
      { en: "Deodorant", fr: "Déodorant", ar: "مزيل عرق", sizes: "bottle" },
      { en: "Hand cream", fr: "Crème pour les mains", ar: "كريم لليدين", sizes: "bottle" },
      { en: "Baby wipes", fr: "Lingettes bébé", ar: "محارم مبللة للأطفال", sizes: "count" },
      { en: "Nappies", fr: "Couches", ar: "حفاضات", f: true, sizes: "count" },
      { en: "Cotton pads", fr: "Disques de coton", ar: "أقراص قطن", sizes: "count" },
      { en: "Razors", fr: "Rasoirs", ar: "شفرات حلاقة", f: true, sizes: "count" },
    ],
  },
  {
    key: "frozen",
    skuPrefix: "FRZ",
    icon: "snowflake",
    color: "#5fb3d9",
    price: [1.5, 5],
    en: "Frozen",
    fr: "Surgelés",
    ar: "مثلجات",
    kinds: [plain, fromLebanon, familySize],
    sizes: { box: grams([400, 800, 1000, 2500]) },
    goods: [
      { en: "Frozen peas", fr: "Petits pois surgelés", ar: "بازيلا مثلجة", f: true },
      { en: "Frozen okra", fr: "Gombos surgelés", ar: "بامية مثلجة", f: true },
      { en: "Frozen molokhia", fr: "Mloukhié surgelée", ar: "ملوخية مثلجة", f: true },
      { en: "Frozen chips", fr: "Frites surgelées", ar: "بطاطا مقلية مثلجة", f: true },
      { en: "Chicken nuggets", fr: "Nuggets de poulet", ar: "قطع دجاج مقرمشة", f: true },
      { en: "Kibbeh balls", fr: "Boulettes de kebbé", ar: "كبة مقلية", f: true },
      { en: "Cheese rolls", fr: "Rouleaux au fromage", ar: "رقائق بالجبنة", f: true },
      { en: "Ice cream", fr: "Glace", ar: "بوظة", f: true },
      { en: "Frozen pizza", fr: "Pizza surgelée", ar: "بيتزا مثلجة", f: true },
      { en: "Frozen spinach", fr: "Épinards surgelés", ar: "سبانخ مثلجة", f: true },
    ],
  },
  {
    key: "coffee-tea",
    skuPrefix: "COF",
    icon: "coffee",
    color: "#6b4a35",
    price: [1.5, 6],
    en: "Coffee & Tea",
    fr: "Café et thé",
    ar: "قهوة وشاي",
    kinds: [plain, organic, { en: "with cardamom", fr: "à la cardamome", ar: "مع هال" }, familySize],
    sizes: { ground: grams([100, 250, 500, 1000]), bags: packsOf([25, 50, 100, 200]) },
    goods: [
      { en: "Ground coffee", fr: "Café moulu", ar: "قهوة مطحونة", f: true, sizes: "ground" },
      { en: "Espresso beans", fr: "Café espresso en grains", ar: "بن إسبريسو", sizes: "ground" },
      { en: "Instant coffee", fr: "Café soluble", ar: "قهوة سريعة الذوبان", f: true, sizes: "ground" },
      { en: "Black tea", fr: "Thé noir", ar: "شاي أسود", sizes: "bags" },
      { en: "Green tea", fr: "Thé vert", ar: "شاي أخضر", sizes: "bags" },
      { en: "Camomile", fr: "Camomille", ar: "بابونج", sizes: "bags", kinds: [0, 1, 3] },
      { en: "Aniseed", fr: "Anis", ar: "يانسون", sizes: "bags", kinds: [0, 1, 3] },
      { en: "Maté", fr: "Maté", ar: "متة", f: true, sizes: "ground", kinds: [0, 1, 3] },
      { en: "Sage", fr: "Sauge", ar: "ميرمية", f: true, sizes: "bags", kinds: [0, 1, 3] },
      { en: "Hot chocolate", fr: "Chocolat chaud", ar: "شوكولا ساخنة", f: true, sizes: "ground", kinds: [0, 1, 3] },
      { en: "Cinnamon tea", fr: "Thé à la cannelle", ar: "شاي بالقرفة", sizes: "bags", kinds: [0, 1, 3] },
    ],
  },
];

/** The café counter: made to order, in sizes, some with options. */
export interface MenuItem extends Words {
  price: number;
  sizes: boolean;
  /** Keys of the option groups it takes. */
  options: string[];
}

export const cafe: Words & { key: string; skuPrefix: string; icon: string; color: string } = {
  key: "cafe",
  skuPrefix: "CAF",
  icon: "coffee",
  color: "#7b3f8c",
  en: "Café",
  fr: "Café",
  ar: "مقهى",
};

export const cupSizes: (Words & { factor: number })[] = [
  { en: "Small", fr: "Petit", ar: "صغير", factor: 1 },
  { en: "Medium", fr: "Moyen", ar: "وسط", factor: 1.25 },
  { en: "Large", fr: "Grand", ar: "كبير", factor: 1.5 },
];

export const menu: MenuItem[] = [
  { en: "Espresso", fr: "Espresso", ar: "إسبريسو", price: 1.75, sizes: false, options: ["sugar"] },
  { en: "Turkish coffee", fr: "Café turc", ar: "قهوة تركية", price: 1.5, sizes: false, options: ["sugar"] },
  { en: "Cappuccino", fr: "Cappuccino", ar: "كابتشينو", price: 2.75, sizes: true, options: ["milk", "extras", "sugar"] },
  { en: "Caffè latte", fr: "Café latte", ar: "قهوة بالحليب", price: 3, sizes: true, options: ["milk", "extras", "sugar"] },
  { en: "Americano", fr: "Café allongé", ar: "أمريكانو", price: 2.25, sizes: true, options: ["extras", "sugar"] },
  { en: "Mint tea", fr: "Thé à la menthe", ar: "شاي بالنعناع", price: 1.5, sizes: true, options: ["sugar"] },
  { en: "Fresh orange juice", fr: "Jus d'orange pressé", ar: "عصير برتقال طازج", price: 3.5, sizes: true, options: [] },
  { en: "Lemon and mint", fr: "Citron à la menthe", ar: "ليموناضة بالنعناع", price: 3.25, sizes: true, options: ["sugar"] },
  { en: "Fruit cocktail", fr: "Cocktail de fruits", ar: "كوكتيل فواكه", price: 4.5, sizes: true, options: [] },
  { en: "Chicken shawarma wrap", fr: "Wrap chawarma au poulet", ar: "عروس شاورما دجاج", price: 5.5, sizes: false, options: ["sauce"] },
  { en: "Falafel wrap", fr: "Wrap falafel", ar: "عروس فلافل", price: 3.5, sizes: false, options: ["sauce"] },
  { en: "Halloumi sandwich", fr: "Sandwich halloumi", ar: "سندويش حلوم", price: 4.25, sizes: false, options: [] },
  { en: "Fattoush", fr: "Fattouche", ar: "فتوش", price: 5, sizes: false, options: [] },
  { en: "Tabbouleh", fr: "Taboulé", ar: "تبولة", price: 5, sizes: false, options: [] },
  { en: "Cheese croissant", fr: "Croissant au fromage", ar: "كرواسان بالجبنة", price: 2.25, sizes: false, options: [] },
];

export interface OptionGroupWords extends Words {
  key: string;
  selectionType: "single" | "multiple";
  minSelections: number;
  maxSelections: number;
  isRequired: boolean;
  options: (Words & { price: number; isDefault?: boolean })[];
}

export const optionGroups: OptionGroupWords[] = [
  {
    key: "milk",
    en: "Milk",
    fr: "Lait",
    ar: "الحليب",
    selectionType: "single",
    minSelections: 1,
    maxSelections: 1,
    isRequired: true,
    options: [
      { en: "Full-fat milk", fr: "Lait entier", ar: "حليب كامل الدسم", price: 0, isDefault: true },
      { en: "Skimmed milk", fr: "Lait écrémé", ar: "حليب خالي الدسم", price: 0 },
      { en: "Oat milk", fr: "Lait d'avoine", ar: "حليب الشوفان", price: 0.5 },
      { en: "Almond milk", fr: "Lait d'amande", ar: "حليب اللوز", price: 0.5 },
    ],
  },
  {
    key: "extras",
    en: "Extras",
    fr: "Suppléments",
    ar: "إضافات",
    selectionType: "multiple",
    minSelections: 0,
    maxSelections: 2,
    isRequired: false,
    options: [
      { en: "Extra shot", fr: "Dose supplémentaire", ar: "جرعة إضافية", price: 0.75 },
      { en: "Vanilla syrup", fr: "Sirop de vanille", ar: "شراب الفانيلا", price: 0.5 },
      { en: "Caramel syrup", fr: "Sirop de caramel", ar: "شراب الكراميل", price: 0.5 },
    ],
  },
  {
    key: "sugar",
    en: "Sugar",
    fr: "Sucre",
    ar: "السكر",
    selectionType: "single",
    minSelections: 0,
    maxSelections: 1,
    isRequired: false,
    options: [
      { en: "No sugar", fr: "Sans sucre", ar: "بدون سكر", price: 0 },
      { en: "A little sugar", fr: "Peu sucré", ar: "سكر خفيف", price: 0, isDefault: true },
      { en: "Sweet", fr: "Sucré", ar: "حلو", price: 0 },
    ],
  },
  {
    key: "sauce",
    en: "Sauce",
    fr: "Sauce",
    ar: "الصلصة",
    selectionType: "multiple",
    minSelections: 0,
    maxSelections: 0,
    isRequired: false,
    options: [
      { en: "Garlic sauce", fr: "Sauce à l'ail", ar: "ثومية", price: 0, isDefault: true },
      { en: "Tahini sauce", fr: "Sauce tahiné", ar: "طرطور", price: 0 },
      { en: "Pickles", fr: "Cornichons", ar: "كبيس", price: 0 },
      { en: "Extra hot pepper", fr: "Piment en plus", ar: "حر زيادة", price: 0.25 },
    ],
  },
];
