// What the personal information form sends: only what changed, and only
// what may be sent (a name that is not blank, a phone the field accepts).

export interface PersonalInfo {
  name: string;
  phone: string;
}

export function personalChanges(loaded: PersonalInfo, typed: PersonalInfo, phoneValid: (text: string) => boolean): Partial<PersonalInfo> {
  const changes: Partial<PersonalInfo> = {};
  const name = typed.name.trim();
  if (name !== "" && name !== loaded.name.trim()) changes.name = name;
  const phone = typed.phone.trim();
  if (phone !== loaded.phone.trim() && phoneValid(phone)) changes.phone = phone;
  return changes;
}
