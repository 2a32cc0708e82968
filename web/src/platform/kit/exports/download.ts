// Handing a file the page made to the person. In a browser the file is
// downloaded through a hidden link; in the till the till keeps it in the
// Downloads folder (the page names the file, the till chooses the folder and
// never replaces a file there) and the page says where it went.
import { callCommand } from "../../shell/commands";
import { isDesktop } from "../../shell/platform";
import { i18n } from "../../i18n";
import { toast } from "../../notify/toast-store";

/** The bytes of `blob` as Base64, a slice at a time so that a large file does not overflow the call stack. */
export async function blobBase64(blob: Blob): Promise<string> {
  const bytes = new Uint8Array(await blob.arrayBuffer());
  const slice = 0x8000;
  let binary = "";
  for (let at = 0; at < bytes.length; at += slice) binary += String.fromCharCode(...bytes.subarray(at, at + slice));
  return btoa(binary);
}

function linkDownload(name: string, blob: Blob): void {
  const address = URL.createObjectURL(blob);
  const link = document.createElement("a");
  link.href = address;
  link.download = name;
  link.style.display = "none";
  document.body.appendChild(link);
  try {
    link.click();
  } finally {
    link.remove();
    URL.revokeObjectURL(address);
  }
}

/**
 * Saves `blob` as `name`; answers the name it was kept under (the till may
 * number it when the name is taken). A failure rejects: the calling page
 * shows it as its own export's failure.
 */
export async function downloadFile(name: string, blob: Blob): Promise<string> {
  if (!isDesktop()) {
    linkDownload(name, blob);
    return name;
  }
  const kept = await callCommand("save_download", { fileName: name, data: await blobBase64(blob) });
  // The areas' texts are loaded with their pages; this only waits when a page outside them saved.
  await i18n.loadNamespaces("pos");
  toast.success(i18n.t("kitSheets.savedToDownloads", { ns: "pos" }), kept.fileName);
  return kept.fileName;
}
