// Half of a deliberate cycle that the lint rules' test expects to be reported.
import { second } from "./cycle-b";

export const first = (): string => "a" + second.length;
