// Where the product's server is. Inside the till the shell names it (from the
// till's own setting, the one origin its content-security policy lets the
// page reach); in a plain browser a deployment sets VITE_SERVER_URL at build
// time; otherwise the product's own server.
import { shellObject } from "../shell/shell-object";

const DEFAULT_SERVER = "https://api.tivra.app";

// An origin only: scheme and host, nothing after it.
const SHELL_ORIGIN = /^https?:\/\/[^\s/?#@]+$/i;

function serverFromShell(): string | undefined {
  const named: unknown = shellObject()?.serverUrl;
  return typeof named === "string" && SHELL_ORIGIN.test(named) ? named : undefined;
}

/**
 * The base address the server client, the readiness probe and the error
 * intake call. Read once: both shells define their object before the page's
 * first script runs.
 */
export function serverBaseUrl(): string {
  const configured = import.meta.env.VITE_SERVER_URL as string | undefined;
  return (serverFromShell() ?? configured ?? DEFAULT_SERVER).replace(/\/+$/, "");
}

export const SERVER_BASE_URL: string = serverBaseUrl();

export function serverUrl(path: string): string {
  return `${SERVER_BASE_URL}${path.startsWith("/") ? path : `/${path}`}`;
}
