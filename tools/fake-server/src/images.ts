// Product pictures, drawn here as small SVGs: the department's colour and a
// simple figure of what it sells (a fruit, a bottle, a loaf, a cup...), so
// the grid shows real images without any downloaded artwork.
import type { DemoCatalogue, DemoProduct } from "./catalogue.js";

const figures: Record<string, string> = {
  apple: '<circle cx="64" cy="72" r="30" fill="#fff" opacity=".92"/><path d="M64 42c4-12 14-16 22-14-2 10-10 16-22 14z" fill="#cfe8c4"/>',
  beef: '<path d="M30 70c0-20 22-32 42-28 18 4 28 20 24 36-4 14-22 20-38 18-18-2-28-12-28-26z" fill="#fff" opacity=".92"/><circle cx="58" cy="70" r="8" fill="#f3d3cf"/>',
  nut: '<ellipse cx="64" cy="68" rx="22" ry="30" fill="#fff" opacity=".92"/><path d="M64 40v56" stroke="#e3cfb8" stroke-width="4"/>',
  milk: '<path d="M48 36h32v12l8 12v40H40V60l8-12z" fill="#fff" opacity=".92"/><rect x="48" y="30" width="32" height="8" rx="2" fill="#d8e6f5"/>',
  croissant: '<path d="M28 80c8-26 26-38 36-38s28 12 36 38c-10-6-20-8-36-8s-26 2-36 8z" fill="#fff" opacity=".92"/>',
  "cup-soda":
    '<path d="M50 28h28l-2 12 6 8v52H46V48l6-8z" fill="#fff" opacity=".92"/><rect x="46" y="62" width="36" height="16" fill="#f6d2c4"/>',
  wheat:
    '<rect x="40" y="38" width="48" height="60" rx="6" fill="#fff" opacity=".92"/><rect x="40" y="54" width="48" height="14" fill="#eadfc2"/>',
  cookie:
    '<circle cx="64" cy="68" r="30" fill="#fff" opacity=".92"/><circle cx="54" cy="60" r="4" fill="#e9c6d8"/><circle cx="72" cy="74" r="4" fill="#e9c6d8"/><circle cx="60" cy="80" r="3" fill="#e9c6d8"/>',
  "spray-can":
    '<rect x="46" y="44" width="36" height="56" rx="6" fill="#fff" opacity=".92"/><rect x="56" y="30" width="16" height="14" fill="#d5dbf0"/>',
  droplet: '<path d="M64 30c14 20 24 32 24 46a24 24 0 0 1-48 0c0-14 10-26 24-46z" fill="#fff" opacity=".92"/>',
  snowflake: '<g stroke="#fff" stroke-width="6" stroke-linecap="round" opacity=".92"><path d="M64 36v64M36 52l56 32M36 84l56-32"/></g>',
  coffee:
    '<path d="M40 48h44v26a22 22 0 0 1-44 0z" fill="#fff" opacity=".92"/><path d="M84 54h6a8 8 0 0 1 0 16h-6" stroke="#fff" stroke-width="5" fill="none"/>',
};

function escapeXml(text: string): string {
  return text.replace(/[<>&"']/g, (c) => `&#${c.charCodeAt(0)};`);
}

export function productImagePath(product: DemoProduct): string {
  return `/images/products/${product.id}.svg`;
}

export function productImage(product: DemoProduct): string {
  const figure = figures[product.icon] ?? figures.wheat!;
  return (
    `<svg xmlns="http://www.w3.org/2000/svg" width="128" height="128" viewBox="0 0 128 128" role="img">` +
    `<title>${escapeXml(product.en)}</title>` +
    `<rect width="128" height="128" rx="16" fill="${product.color}"/>${figure}` +
    `<text x="64" y="120" font-family="sans-serif" font-size="11" fill="#fff" text-anchor="middle">${escapeXml(product.variants[0]!.sku)}</text>` +
    `</svg>`
  );
}

/** The picture at an address of the image area, or null when it names no product. */
export function imageAt(pathname: string, catalogue: DemoCatalogue): string | null {
  const match = /^\/images\/products\/(prd_\d{5})\.svg$/.exec(pathname);
  const product = match ? catalogue.byId.get(match[1]!) : undefined;
  return product ? productImage(product) : null;
}
