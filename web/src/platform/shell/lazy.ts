// Loads a module once and keeps the promise, so every caller shares one load;
// a failed load is forgotten, so the next call tries again instead of
// failing for the rest of the page's life.
export function lazyModule<T>(load: () => Promise<T>): () => Promise<T> {
  let pending: Promise<T> | null = null;
  return () => {
    if (!pending) {
      const attempt = load();
      pending = attempt;
      attempt.catch(() => {
        if (pending === attempt) pending = null;
      });
    }
    return pending;
  };
}
