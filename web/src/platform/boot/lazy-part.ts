// A part of a screen drawn by a script of its own (the component library's
// pieces, for one): the screen draws what it can without it and the part
// joins once loaded. Unlike a lazy page there is no suspended render, so no
// placeholder is held on screen for longer than the load takes. A failed load
// leaves the part out until `attempt` changes, which tries again.
import { useEffect, useState } from "react";

export function useLazyPart<T>(load: () => Promise<T>, wanted = true, attempt = 0): T | null {
  const [part, setPart] = useState<T | null>(null);
  useEffect(() => {
    if (!wanted || part) return;
    let current = true;
    load().then(
      (loaded) => {
        if (current) setPart(() => loaded);
      },
      () => {},
    );
    return () => {
      current = false;
    };
  }, [load, wanted, attempt, part]);
  return part;
}
