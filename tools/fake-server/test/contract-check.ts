// Compile-time check (run by `tsc` in `npm test`) that the router answers what
// the product's contract (contract/server.ts) promises the page, for every
// procedure the contract names.
import type { inferRouterInputs, inferRouterOutputs } from "@trpc/server";
import type { ProcedureInput, ProcedureName, ProcedureOutput } from "../../../contract/server.js";
import type { AppRouter } from "../src/router.js";

type At<T, Path extends string> = Path extends `${infer Head}.${infer Rest}`
  ? Head extends keyof T
    ? At<T[Head], Rest>
    : never
  : Path extends keyof T
    ? T[Path]
    : never;

type Outputs = inferRouterOutputs<AppRouter>;
type Inputs = inferRouterInputs<AppRouter>;

type WrongOutput = {
  [P in ProcedureName]: [At<Outputs, P>] extends [never] ? P : [At<Outputs, P>] extends [ProcedureOutput<P>] ? never : P;
}[ProcedureName];

/** The page must be able to send what the contract says it sends. */
type WrongInput = {
  [P in ProcedureName]: [ProcedureInput<P>] extends [At<Inputs, P>] ? never : P;
}[ProcedureName];

export const outputsMatch: [WrongOutput] extends [never] ? true : WrongOutput = true;
export const inputsMatch: [WrongInput] extends [never] ? true : WrongInput = true;
