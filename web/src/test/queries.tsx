// A render inside a query cache of its own, for screens that read their data
// through it: each test starts with nothing cached and no retries. The cache
// tells its screens of an answer on the next turn of the event loop, so the
// render waits for that turn before the test reads the screen.
import type { ReactElement, ReactNode } from "react";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act, render, type RenderResult } from "@testing-library/react";

function testQueries(): QueryClient {
  return new QueryClient({ defaultOptions: { queries: { retry: false }, mutations: { retry: false } } });
}

/** A render's wrapper with a query cache of its own, for screens that read what is cached (the business's modules). */
export function withQueries(): (props: { children: ReactNode }) => ReactElement {
  const queries = testQueries();
  return ({ children }) => <QueryClientProvider client={queries}>{children}</QueryClientProvider>;
}

export async function renderWithQueries(ui: ReactElement): Promise<RenderResult> {
  const queries = testQueries();
  let result: RenderResult | undefined;
  await act(async () => {
    result = render(<QueryClientProvider client={queries}>{ui}</QueryClientProvider>);
  });
  await act(() => new Promise((resolve) => setTimeout(resolve, 0)));
  return result!;
}
