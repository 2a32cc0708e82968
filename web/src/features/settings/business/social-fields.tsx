// One field per social platform: what is typed or pasted is reduced to the
// handle when the field loses focus, and the field says where it links.
import { useTranslation } from "react-i18next";
import {
  handleStanding,
  profileAddress,
  reduceHandle,
  SOCIAL_PLATFORMS,
  type SocialPlatform,
} from "../../../domain/business-profile/social-handles";
import { Field } from "../account/page-fields";
import { PROFILE_ADDRESSES } from "./profile-addresses";

function Hint({ platform, handle }: { platform: SocialPlatform; handle: string }) {
  const { t } = useTranslation("pos");
  if (handle === "") return <>{t("businessProfile.social.empty")}</>;
  const address = profileAddress(PROFILE_ADDRESSES, platform, handle);
  return (
    <>
      {t("businessProfile.social.linksTo")}{" "}
      <bdi className="settings-pages-link" dir="ltr">
        {address}
      </bdi>
    </>
  );
}

export function SocialFields({
  social,
  problems,
  onChange,
}: {
  social: Record<SocialPlatform, string>;
  problems: Partial<Record<SocialPlatform, string>>;
  onChange(platform: SocialPlatform, value: string): void;
}) {
  const { t } = useTranslation("pos");
  return (
    <div className="settings-pages-grid">
      {SOCIAL_PLATFORMS.map((platform) => {
        const id = `social-${platform}`;
        const standing = handleStanding(platform, social[platform]);
        return (
          <Field
            key={platform}
            label={t(`businessProfile.social.platforms.${platform}`)}
            htmlFor={id}
            message={problems[platform] ?? null}
            hint={standing === "valid" || standing === "empty" ? <Hint platform={platform} handle={social[platform]} /> : null}
          >
            <input
              id={id}
              dir="ltr"
              inputMode={platform === "whatsapp" ? "tel" : "text"}
              value={social[platform]}
              aria-invalid={problems[platform] !== undefined}
              onChange={(event) => onChange(platform, event.target.value)}
              onBlur={(event) => onChange(platform, reduceHandle(platform, event.target.value))}
            />
          </Field>
        );
      })}
    </div>
  );
}
