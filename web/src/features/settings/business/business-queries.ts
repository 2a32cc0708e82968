// The business profile page's reads, and the form as it is loaded from them.
import { queryOptions } from "@tanstack/react-query";
import type { BusinessProfile } from "../../../../../contract/server";
import type { ProfileForm } from "../../../domain/business-profile/profile-form";
import { SOCIAL_PLATFORMS } from "../../../domain/business-profile/social-handles";
import type { ServerClient } from "../../../platform/server/client";
import { procedureKey } from "../../../platform/server/query-client";

export function businessProfileQuery(server: ServerClient) {
  return queryOptions({ queryKey: procedureKey("business.profile"), queryFn: () => server.business.profile.query() });
}

export function phoneCountryQuery(server: ServerClient) {
  return queryOptions({
    queryKey: procedureKey("business.defaultPhoneCountry.get"),
    queryFn: () => server.business.defaultPhoneCountry.get.query(),
  });
}

export function formOf(profile: BusinessProfile, phoneCountry: string): ProfileForm {
  const social = Object.fromEntries(SOCIAL_PLATFORMS.map((p) => [p, profile.socialLinks[p] ?? ""])) as ProfileForm["social"];
  return {
    name: profile.name,
    vertical: profile.vertical ?? "",
    timezone: profile.timezone,
    locale: profile.locale,
    defaultPhoneCountry: phoneCountry,
    phone: profile.phone ?? "",
    email: profile.email ?? "",
    taxId: profile.taxId ?? "",
    street: profile.address?.street ?? "",
    city: profile.address?.city ?? "",
    state: profile.address?.state ?? "",
    country: profile.address?.country ?? "",
    postalCode: profile.address?.postalCode ?? "",
    logoUrl: profile.logoUrl,
    social,
  };
}
