// Every word the recovery window shows, by key, in English, Arabic and
// French. The three tables hold the same keys with the same placeholders, so
// a screen is built once and the language only chooses the table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tivra::recovery::window {

// Arabic also means right to left.
enum class Lang : std::uint8_t { English = 0, Arabic = 1, French = 2 };

enum class TextKey : std::uint8_t {
  title,
  checking,
  intro_user,
  intro_shift_at_launch,
  intro_failed_start,
  intro_failed_install,
  intro_revert,
  saved_line,
  installed_now,
  what_restore_does,
  does_close,
  does_data,
  does_start,
  restore_button,
  skip_hint_press,
  skip_hint_auto,
  only_one_kept,
  data_goes_back,
  what_went_wrong,
  confirm_title,
  confirm_body,
  restore_now,
  back,
  unsent_title,
  unsent_title_one,  // the title for exactly one sale
  unsent_body,
  export_unsent,
  saved_to,
  too_old_title,
  too_old_body,
  still_open_title,
  still_open_body,
  restore_running_title,
  restore_running_body,
  cannot_title,
  same_version_title,
  same_version_body,
  installer_missing_body,
  try_again,
  working_title,
  step_closing,
  step_installing,
  step_restoring,
  step_starting,
  done_title,
  done_skip_press,
  done_skip_auto,
  failed_title,
  failed_body,
  pin_needed_title,
  pin_needed_body,
  pin_prompt,
  pin_wrong_count,
  pin_wrong_wait,
  no_backup_title,
  no_backup_body,
  close,
};
inline constexpr std::size_t text_key_count = 57;

std::string_view text(Lang lang, TextKey key);

}  // namespace tivra::recovery::window
