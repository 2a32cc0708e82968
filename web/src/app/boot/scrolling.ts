// Marks an element "is-scrolling" while it scrolls, so its scroll bar can
// show only then; the mark goes 1,000 ms after its last scroll event.
export const SCROLLING_CLASS = "is-scrolling";
export const SCROLLING_QUIET_MS = 1000;

export function installScrollingMarker(doc: Document = document): () => void {
  const timers = new Map<Element, ReturnType<typeof setTimeout>>();
  const onScroll = (event: Event) => {
    const target = event.target;
    const element = target instanceof Element ? target : doc.documentElement;
    element.classList.add(SCROLLING_CLASS);
    clearTimeout(timers.get(element));
    timers.set(
      element,
      setTimeout(() => {
        element.classList.remove(SCROLLING_CLASS);
        timers.delete(element);
      }, SCROLLING_QUIET_MS),
    );
  };
  doc.addEventListener("scroll", onScroll, { capture: true, passive: true });
  return () => {
    doc.removeEventListener("scroll", onScroll, { capture: true });
    timers.forEach((timer) => clearTimeout(timer));
  };
}
