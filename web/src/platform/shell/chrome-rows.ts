// How many window chrome rows of the navigation frame are mounted. While any
// is, the row carries the window buttons and the caption bar stays away.
import { useEffect } from "react";
import { create } from "zustand";

export const useChromeRows = create<{ mounted: number }>(() => ({ mounted: 0 }));

/** Counts the calling component as a mounted chrome row. */
export function useChromeRowMounted(): void {
  useEffect(() => {
    useChromeRows.setState((state) => ({ mounted: state.mounted + 1 }));
    return () => useChromeRows.setState((state) => ({ mounted: state.mounted - 1 }));
  }, []);
}
