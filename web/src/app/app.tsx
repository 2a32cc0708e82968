// The application as rendered into #root: the providers that wrap every
// screen, then the router.
import { MantineProvider } from "@mantine/core";
import { type QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { RouterProvider } from "@tanstack/react-router";
import { I18nextProvider } from "react-i18next";
import { i18n } from "../i18n";
import { mantineTheme } from "../theme/mantine-theme";
import { useTheme } from "../theme/theme-store";
import type { AppRouter } from "./router";
import { createQueryClient as createServerQueryClient, followConnectivity } from "../server/query-client";

export function App({ queryClient, router }: { queryClient: QueryClient; router: AppRouter }) {
  // Re-read on each theme change; the document's class is already applied.
  useTheme((state) => state.theme);
  const scheme = document.documentElement.classList.contains("dark") ? "dark" : "light";
  return (
    <I18nextProvider i18n={i18n}>
      {/* Mantine's variables and global classes come from its stylesheet:
          the page carries no inline style elements. */}
      <MantineProvider theme={mantineTheme} forceColorScheme={scheme} withCssVariables={false} withGlobalClasses={false}>
        <QueryClientProvider client={queryClient}>
          <RouterProvider router={router} />
        </QueryClientProvider>
      </MantineProvider>
    </I18nextProvider>
  );
}

export function createQueryClient(): QueryClient {
  followConnectivity();
  return createServerQueryClient();
}
