// The public address of a stored image: an absolute address stays as it is,
// a key joins the origin the images are served from, and a private key
// ("private/<…>", a business's "business/<id>/supplier-invoices/…") never
// becomes a public address.

function isPrivateKey(key: string): boolean {
  const segments = key.split("/");
  if (segments[0] === "private" && segments.length > 1) return true;
  return segments[0] === "business" && segments[2] === "supplier-invoices";
}

/** The address of `key` under `base` (without a trailing slash); "" for no key or a private one. */
export function mediaAddress(base: string, key: string | null | undefined): string {
  if (!key) return "";
  if (/^https?:\/\//.test(key)) return key;
  const relative = key.replace(/^\/+/, "");
  if (relative === "" || isPrivateKey(relative)) return "";
  return `${base}/${relative}`;
}
