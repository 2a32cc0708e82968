// Where the keyboard's panel lives while a modal <dialog> is open. The
// browser's modal dialog makes everything outside it inert and draws itself
// above the page, so a panel at the root could neither be seen nor pressed:
// it moves into the dialog opened last, and back out when that closes.
import { useEffect, useState } from "react";

/** The modal dialogs in the order they opened: the ones still open keep their place, new ones go last. */
export function modalStack(previous: readonly Element[], open: readonly Element[]): Element[] {
  const stillOpen = previous.filter((dialog) => open.includes(dialog));
  return [...stillOpen, ...open.filter((dialog) => !stillOpen.includes(dialog))];
}

function openModalDialogs(root: Document): Element[] {
  return [...root.querySelectorAll("dialog")].filter((dialog) => {
    if (!dialog.isConnected || !dialog.open) return false;
    try {
      return dialog.matches(":modal");
    } catch {
      // Engines without ":modal" only show a dialog modally through showModal, which the tills' dialogs use.
      return true;
    }
  });
}

/** The modal dialog the panel has to live in, or null for the document's body. */
export function useModalHost(root: Document = document): Element | null {
  const [host, setHost] = useState<Element | null>(null);
  useEffect(() => {
    let stack: Element[] = [];
    const read = () => {
      stack = modalStack(stack, openModalDialogs(root));
      setHost(stack.at(-1) ?? null);
    };
    read();
    // A dialog opens by its "open" attribute and may leave by being taken out of the page while still open.
    const observer = new MutationObserver(read);
    observer.observe(root.documentElement, { subtree: true, childList: true, attributes: true, attributeFilter: ["open"] });
    return () => observer.disconnect();
  }, [root]);
  return host;
}
