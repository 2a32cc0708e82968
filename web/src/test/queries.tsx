// A render inside a query cache of its own, for screens that read their data
// through it: each test starts with nothing cached and no retries. The cache
// tells its screens of an answer on the next turn of the event loop, so the
// render waits for that turn before the test reads the screen.
import type { ReactElement } from "react";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act, render, type RenderResult } from "@testing-library/react";

export async function renderWithQueries(ui: ReactElement): Promise<RenderResult> {
  const queries = new QueryClient({ defaultOptions: { queries: { retry: false }, mutations: { retry: false } } });
  let result: RenderResult | undefined;
  await act(async () => {
    result = render(<QueryClientProvider client={queries}>{ui}</QueryClientProvider>);
  });
  await act(() => new Promise((resolve) => setTimeout(resolve, 0)));
  return result!;
}
