// The page's offline ports for a test: connected before each test by the
// set-up, and again by a test that resets the modules, whose fresh engine
// starts unconnected. Imported on call, so a test's mock of a page module
// is in place first.
export async function connectOfflinePorts(): Promise<void> {
  const { connectPageOfflineEngine } = await import("../platform/offline/offline-engine-ports");
  connectPageOfflineEngine();
}
