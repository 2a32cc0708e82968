// The device settings page as the settings area shows it: the page of the
// settings feature with the Updates section of the update feature in it.
import { DeviceUpdatesSection } from "../features/update/device-updates-section";
import { DevicePage } from "../features/settings/device/device-page";

export function DeviceSettingsPage() {
  return <DevicePage updates={<DeviceUpdatesSection />} />;
}
