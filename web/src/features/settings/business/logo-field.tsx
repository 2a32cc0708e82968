// The business's logo: a picked file is checked for its type and size, sent
// to the upload address the server hands out (only the media host over
// https, or the server itself), and its key kept for the save.
import { useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { LOGO_TYPES, logoProblem, uploadAddressAllowed } from "../../../domain/business-profile/profile-form";
import { mediaBaseUrl, mediaUrl } from "../../../platform/config/build";
import { toast } from "../../../platform/notify/toast-store";
import { SERVER_BASE_URL } from "../../../platform/server/address";
import { usePage } from "../../../platform/session/page-objects";
import { serverWords } from "../account/page-fields";

class UploadRefused extends Error {}

export function LogoField({
  logoUrl,
  onChange,
  disabled,
}: {
  logoUrl: string | null;
  onChange(key: string | null): void;
  disabled: boolean;
}) {
  const { t } = useTranslation("pos");
  const page = usePage();
  const [message, setMessage] = useState<string | null>(null);
  const [preview, setPreview] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const picker = useRef<HTMLInputElement>(null);
  const upload = async (file: File) => {
    const ticket = await page.server.media.getUploadUrl.mutate({
      filename: file.name,
      contentType: file.type,
      prefix: "profiles",
      contentLength: file.size,
    });
    if (!uploadAddressAllowed(ticket.uploadUrl, { mediaBase: mediaBaseUrl(), serverOrigin: SERVER_BASE_URL })) {
      throw new UploadRefused(t("businessProfile.logo.addressRefused"));
    }
    // The file goes alone: no session token travels with it.
    const answer = await fetch(ticket.uploadUrl, {
      method: "PUT",
      headers: { "content-type": file.type },
      body: file,
      credentials: "omit",
    });
    if (!answer.ok) throw new UploadRefused(t("businessProfile.logo.uploadStatus", { status: answer.status }));
    return ticket.key;
  };
  const pick = (file: File | undefined) => {
    if (!file) return;
    const problem = logoProblem(file);
    if (problem) return setMessage(t(problem === "type" ? "businessProfile.logo.wrongType" : "businessProfile.logo.tooLarge"));
    setMessage(null);
    setBusy(true);
    upload(file)
      .then((key) => {
        setPreview(URL.createObjectURL(file));
        onChange(key);
      })
      .catch((error: unknown) => toast.error(t("businessProfile.logo.failed"), serverWords(error)))
      .finally(() => setBusy(false));
  };
  const shown = preview ?? (logoUrl ? mediaUrl(logoUrl) : "");
  return (
    <div className="settings-pages-field">
      <label htmlFor="business-logo">{t("businessProfile.logo.label")}</label>
      <div className="settings-pages-logo">
        {shown ? (
          <img src={shown} alt={t("businessProfile.logo.alt")} />
        ) : (
          <span className="settings-pages-logo-empty" aria-hidden="true" />
        )}
        {/* The browser's own file button speaks the browser's language, not the person's. */}
        <input
          ref={picker}
          id="business-logo"
          className="settings-pages-file"
          type="file"
          accept={LOGO_TYPES.join(",")}
          disabled={disabled || busy}
          onChange={(event) => {
            pick(event.target.files?.[0]);
            event.target.value = "";
          }}
        />
        <button type="button" className="settings-button" disabled={disabled || busy} onClick={() => picker.current?.click()}>
          {t(logoUrl ? "businessProfile.logo.replace" : "businessProfile.logo.choose")}
        </button>
        {logoUrl ? (
          <button
            type="button"
            className="settings-button"
            disabled={disabled || busy}
            onClick={() => {
              setPreview(null);
              onChange(null);
            }}
          >
            {t("businessProfile.logo.remove")}
          </button>
        ) : null}
      </div>
      {message ? (
        <p className="settings-pages-error" role="alert">
          {message}
        </p>
      ) : (
        <p className="settings-pages-muted">{t("businessProfile.logo.hint")}</p>
      )}
    </div>
  );
}
