// Loading a page of the app afresh, dropping everything held in memory.
export function openAfresh(path: string): void {
  window.location.assign(path);
}
