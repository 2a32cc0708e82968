// A route's page as a script of its own: loaded the first time it is shown,
// or earlier when the router sees intent (pointer over or focus on a link).
// Loading goes through the one-reload rule of chunk-reload. A page tells the
// start when it is drawn (first-screen).
import { createElement, lazy, useEffect, type ComponentType } from "react";
import { lazyModule } from "../../platform/shell/lazy";
import { loadPage } from "./chunk-reload";
import { markPageShown } from "./first-screen";

export type LazyPage<P> = ComponentType<P> & { preload: () => Promise<void> };

export function lazyPage<P extends object, K extends string>(load: () => Promise<Record<K, ComponentType<P>>>, exportName: K): LazyPage<P> {
  const module = lazyModule(() => loadPage(load));
  const Loaded = lazy(async () => ({ default: (await module())[exportName] })) as unknown as ComponentType<P>;
  // A render that waits for the script commits nothing, so the effect runs
  // only once the page is on screen.
  const Page = ((props: P) => {
    useEffect(markPageShown, []);
    return createElement(Loaded, props);
  }) as LazyPage<P>;
  // A failed preload is forgotten, so showing the page tries again.
  Page.preload = () =>
    module().then(
      () => undefined,
      () => undefined,
    );
  return Page;
}
