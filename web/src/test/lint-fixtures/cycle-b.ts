// The other half of the deliberate cycle: it imports back what imports it.
import { first } from "./cycle-a";

export const second = "b";
export const both = (): string => first() + second;
