// The last mode of each business, kept on the device so that the test-mode
// banner is right at once and a sale rung offline is marked as a test sale,
// without a screen or the server to ask.
import type { BusinessMode } from "../../../../contract/server";
import { readStoredText, safeLocalStorage, writeStoredText } from "./storage";

export const BUSINESS_MODE_PREFIX = "tivra.businessMode.v1.";

export function storedBusinessMode(businessId: string): BusinessMode | null {
  const value = readStoredText(safeLocalStorage(), BUSINESS_MODE_PREFIX + businessId);
  return value === "test" || value === "live" ? value : null;
}

export function keepBusinessMode(businessId: string, mode: BusinessMode): void {
  // Unwritten: asked again at the next start.
  writeStoredText(safeLocalStorage(), BUSINESS_MODE_PREFIX + businessId, mode);
}
