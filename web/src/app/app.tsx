// The application as rendered into #root: the providers that wrap every
// screen, then the router.
import { type QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { RouterProvider } from "@tanstack/react-router";
import { useLayoutEffect } from "react";
import { I18nextProvider } from "react-i18next";
import { i18n } from "../platform/i18n";
import { colorScheme, useTheme } from "../platform/theme/theme-store";
import type { AppRouter } from "./router";
import { PageObjectsProvider } from "../platform/session/page-objects";

export function App({ queryClient, router }: { queryClient: QueryClient; router: AppRouter }) {
  // Re-read on each theme change; the document's class is already applied.
  useTheme((state) => state.theme);
  const scheme = colorScheme();
  // The component library's variables for the scheme, which its stylesheet
  // picks by this attribute, hold from the first screen on, though the
  // library itself loads only with the parts drawn with it.
  useLayoutEffect(() => document.documentElement.setAttribute("data-mantine-color-scheme", scheme), [scheme]);
  return (
    <I18nextProvider i18n={i18n}>
      <QueryClientProvider client={queryClient}>
        {/* The router's own context: components take the same objects as the routes. */}
        <PageObjectsProvider objects={router.options.context}>
          <RouterProvider router={router} />
        </PageObjectsProvider>
      </QueryClientProvider>
    </I18nextProvider>
  );
}
