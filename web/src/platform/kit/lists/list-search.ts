// The search box of a list: what the person types shows at once, and only
// once they pause does it reach the address (and so the query). A change of
// the address from elsewhere (back, a link, a cleared filter) shows in the
// box again.
//
//   const [typed, setTyped] = useListSearch(search.search, (value) => setSearch({ search: value }));
import { useEffect, useRef, useState } from "react";
import { useDebouncedValue } from "@mantine/hooks";
import { ENTRY_SEARCH_DEBOUNCE_MS, SEARCH_DEBOUNCE_MS } from "../../../domain/kit/search-pause";

export { ENTRY_SEARCH_DEBOUNCE_MS, SEARCH_DEBOUNCE_MS };

export function useListSearch(
  current: string,
  onSettled: (value: string) => void,
  ms: number = SEARCH_DEBOUNCE_MS,
): [string, (value: string) => void] {
  const [typed, setTyped] = useState(current);
  const [settled] = useDebouncedValue(typed, ms);
  const latest = useRef({ current, onSettled });
  useEffect(() => {
    latest.current = { current, onSettled };
  });
  // The address moved without the box: show what it holds now. The box's
  // own value coming back is not such a move (the person may be typing on).
  const [shown, setShown] = useState({ current, sent: current });
  if (shown.current !== current) {
    setShown({ current, sent: shown.sent });
    if (current !== shown.sent) setTyped(current);
  }
  useEffect(() => {
    const value = settled.trim();
    if (value === latest.current.current.trim()) return;
    setShown((was) => ({ ...was, sent: value }));
    latest.current.onSettled(value);
  }, [settled]);
  return [typed, setTyped];
}
