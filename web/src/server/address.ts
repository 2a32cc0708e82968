// Where the product's server is. A deployment points the page at another
// server with VITE_SERVER_URL at build time.
const DEFAULT_SERVER = "https://api.tivra.app";

export const SERVER_BASE_URL: string = (import.meta.env.VITE_SERVER_URL ?? DEFAULT_SERVER).replace(/\/+$/, "");

export function serverUrl(path: string): string {
  return `${SERVER_BASE_URL}${path.startsWith("/") ? path : `/${path}`}`;
}
