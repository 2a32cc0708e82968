// The recovery window's texts in English, Arabic and French: one table per
// language, the same keys in the same order, chosen when the window opens.
// Placeholders in braces are filled by the screen builder.
#include "recovery/window/texts.h"

#include <array>

namespace tivra::recovery::window {

namespace {

using Table = std::array<std::string_view, text_key_count>;
// Entries are found by position alone; the key name after each one is a note that the compiler
// does not check. A missing comma joins two neighbouring literals into one entry, moves the later
// texts up by one place and leaves an empty view at the end, and that still compiles, whereas one
// entry too many does not. Long texts use the same joining on purpose: the first piece of
// data_goes_back ends in a space, without which its last two words would run together.
constexpr Table english = {
    "Tivra Recovery",                                                                  // title
    "Checking this till…",                                                             // checking
    "Put Tivra back to the version it had before its last update.",                    // intro_user
    "You held Shift while Tivra started, so it opened here instead.",                  // intro_shift_at_launch
    "Tivra could not start after its last update.",                                    // intro_failed_start
    "Tivra's last update did not finish installing.",                                  // intro_failed_install
    "Go back to the version Tivra had before its last update.",                        // intro_revert
    "Tivra {version} · saved {date}",                                                  // saved_line
    "Installed now: Tivra {new}",                                                      // installed_now
    "What Restore does",                                                               // what_restore_does
    "Closes Tivra and puts {version} back.",                                           // does_close
    "Puts this till's data back as it was on {date}.",                                 // does_data
    "Starts Tivra again.",                                                             // does_start
    "Restore {version}",                                                               // restore_button
    "When Tivra offers {new} again, press “Skip this version”.",                       // skip_hint_press
    "Tivra won't offer {new} again on this till; it will wait for the next version.",  // skip_hint_auto
    "Only this one earlier version is kept.",                                          // only_one_kept
    "What changed on this till since the update (parked sales, its own settings) goes back too. Nothing on the server "
    "changes.",                                                                                      // data_goes_back
    "What went wrong",                                                                               // what_went_wrong
    "Restore Tivra {version}?",                                                                      // confirm_title
    "Tivra closes for about a minute. Nothing is deleted: what this till holds now is kept aside.",  // confirm_body
    "Restore now",                                                                                   // restore_now
    "Back",                                                                                          // back
    "{count} sales have not reached the server",                                                     // unsent_title
    "One sale has not reached the server",                                                           // unsent_title_one
    "Restoring now would lose them. Connect this till to the internet and open Tivra so they send, then come back "
    "here. If they cannot be sent, export them so they can be entered again.",  // unsent_body
    "Export unsent sales",                                                      // export_unsent
    "Saved to {path}",                                                          // saved_to
    "Tivra {version} can no longer sell",                                       // too_old_title
    "The server now needs Tivra {minimum} or newer, so this till could not sell on {version}. Call Tivra support.",  // too_old_body
    "Tivra is still open",                                  // still_open_title
    "Close Tivra on this computer, then press Try again.",  // still_open_body
    "Tivra is already being restored",                      // restore_running_title
    "Another Tivra Recovery window is restoring this till. Wait for it to finish: Tivra starts by itself when it is "
    "done.",                                                                            // restore_running_body
    "The previous version cannot be put back here",                                     // cannot_title
    "Tivra {version} is the version on this till",                                      // same_version_title
    "Its saved copy is this same version, so there is nothing earlier to go back to.",  // same_version_body
    "The installer for Tivra {version} is missing or damaged on this till. Call Tivra support.",  // installer_missing_body
    "Try again",                                                                                  // try_again
    "Restoring Tivra {version}",                                                                  // working_title
    "Closing Tivra",                                                                              // step_closing
    "Installing Tivra {version}",                                                                 // step_installing
    "Putting this till's data back",                                                              // step_restoring
    "Starting Tivra",                                                                             // step_starting
    "Tivra {version} is back",                                                                    // done_title
    "Tivra is starting. When it offers {new}, press “Skip this version”.",                        // done_skip_press
    "Tivra is starting. It won't offer {new} again on this till; it will wait for the next version.",  // done_skip_auto
    "Restore did not finish",                                                                          // failed_title
    "The restore did not finish. {message} If this happens again, call Tivra support.",                // failed_body
    "Restoring needs a PIN",  // pin_needed_title
    "Tivra asks for the PIN of the person last signed in on this till, and this till has none saved right now. Sign in "
    "to Tivra online once, then try again. If Tivra cannot be used, call Tivra support.",  // pin_needed_body
    "Enter the PIN of the person last signed in on this till.",                            // pin_prompt
    "Wrong PIN. {count} more tries before a wait.",                                        // pin_wrong_count
    "Wrong PIN. Try again at {time}.",                                                     // pin_wrong_wait
    "There is no earlier version to go back to",                                           // no_backup_title
    "A copy is saved before every update. This till has not been updated since then.",     // no_backup_body
    "Close",                                                                               // close
};

// The strings are stored in reading order, not in display order; the text layer puts mixed
// directions in place when it lays out a line, so Latin parts such as Shift and PIN are simply
// written where they are read. Placeholder names stay in Latin letters and are the same in an
// entry of each table: version, new, date, count, path, minimum, message and time. A translated or
// misspelt name would no longer be the one that the other two languages offer for filling. Their
// place in the sentence is free, so each language can follow its own word order.
constexpr Table arabic = {
    "استعادة تيفرا",                                                            // title
    "جارٍ فحص هذا الجهاز…",                                                      // checking
    "أعد تيفرا إلى النسخة التي كانت قبل آخر تحديث.",                            // intro_user
    "ضغطت مفتاح Shift أثناء تشغيل تيفرا، فانفتحت هذه الشاشة.",                  // intro_shift_at_launch
    "تعذّر تشغيل تيفرا بعد آخر تحديث.",                                          // intro_failed_start
    "لم يكتمل تثبيت آخر تحديث لتيفرا.",                                         // intro_failed_install
    "العودة إلى النسخة التي كانت لدى تيفرا قبل آخر تحديث.",                     // intro_revert
    "تيفرا {version} · حُفظت في {date}",                                         // saved_line
    "المثبّت الآن: تيفرا {new}",                                                 // installed_now
    "ما الذي تفعله الاستعادة",                                                  // what_restore_does
    "تُغلق تيفرا وتُعيد النسخة {version}.",                                       // does_close
    "تُعيد بيانات هذا الجهاز كما كانت في {date}.",                               // does_data
    "تُشغّل تيفرا من جديد.",                                                      // does_start
    "استعادة {version}",                                                        // restore_button
    "عندما تعرض تيفرا النسخة {new} مجدداً، اضغط «تخطّي هذه النسخة».",             // skip_hint_press
    "لن تعرض تيفرا النسخة {new} مجدداً على هذا الجهاز؛ ستنتظر النسخة التالية.",  // skip_hint_auto
    "تُحفظ نسخة سابقة واحدة فقط.",                                               // only_one_kept
    "ما تغيّر على هذا الجهاز منذ التحديث (المبيعات المعلّقة وإعداداته الخاصة) يعود أيضاً. لا يتغيّر شيء على "
    "الخادم.",                                                                           // data_goes_back
    "ما الخطأ الذي حدث",                                                                 // what_went_wrong
    "استعادة تيفرا {version}؟",                                                          // confirm_title
    "ستُغلق تيفرا لمدة دقيقة تقريباً. لا يُحذف شيء: ما يحمله هذا الجهاز الآن يُحفظ جانباً.",  // confirm_body
    "استعادة الآن",                                                                      // restore_now
    "رجوع",                                                                              // back
    "{count} عمليات بيع لم تصل إلى الخادم بعد",                                          // unsent_title
    "عملية بيع واحدة لم تصل إلى الخادم بعد",                                             // unsent_title_one
    "الاستعادة الآن ستُضيّعها. صِل هذا الجهاز بالإنترنت وافتح تيفرا لكي تُرسَل، ثم عُد إلى هنا. إن تعذّر إرسالها، "
    "صدّرها لكي يُعاد إدخالها.",              // unsent_body
    "تصدير المبيعات غير المرسلة",           // export_unsent
    "حُفظت في {path}",                       // saved_to
    "لم يعد بإمكان تيفرا {version} البيع",  // too_old_title
    "يحتاج الخادم الآن إلى تيفرا {minimum} أو أحدث، فلن يتمكّن هذا الجهاز من البيع على {version}. اتصل بدعم "
    "تيفرا.",                                                 // too_old_body
    "تيفرا ما زالت مفتوحة",                                   // still_open_title
    "أغلق تيفرا على هذا الحاسوب، ثم اضغط «إعادة المحاولة».",  // still_open_body
    "تجري استعادة تيفرا الآن",                                // restore_running_title
    "نافذة أخرى من «استعادة تيفرا» تستعيد هذا الجهاز. انتظر حتى تنتهي: ستبدأ تيفرا من تلقاء نفسها عند "
    "الانتهاء.",                                                                             // restore_running_body
    "لا يمكن إعادة النسخة السابقة هنا",                                                      // cannot_title
    "تيفرا {version} هي النسخة الموجودة على هذا الجهاز",                                     // same_version_title
    "النسخة المحفوظة هي النسخة نفسها، فلا توجد نسخة أقدم للعودة إليها.",                     // same_version_body
    "برنامج تثبيت تيفرا {version} مفقود أو تالف على هذا الجهاز. اتصل بدعم تيفرا.",           // installer_missing_body
    "إعادة المحاولة",                                                                        // try_again
    "جارٍ استعادة تيفرا {version}",                                                           // working_title
    "إغلاق تيفرا",                                                                           // step_closing
    "تثبيت تيفرا {version}",                                                                 // step_installing
    "إعادة بيانات هذا الجهاز",                                                               // step_restoring
    "تشغيل تيفرا",                                                                           // step_starting
    "عادت تيفرا {version}",                                                                  // done_title
    "تيفرا قيد التشغيل. عندما تعرض النسخة {new}، اضغط «تخطّي هذه النسخة».",                   // done_skip_press
    "تيفرا قيد التشغيل. لن تعرض النسخة {new} مجدداً على هذا الجهاز؛ ستنتظر النسخة التالية.",  // done_skip_auto
    "لم تكتمل الاستعادة",                                                                    // failed_title
    "لم تكتمل الاستعادة. {message} إذا تكرر ذلك، اتصل بدعم تيفرا.",                          // failed_body
    "الاستعادة تحتاج إلى رمز PIN",                                                           // pin_needed_title
    "تطلب تيفرا رمز PIN لآخر شخص سجّل الدخول على هذا الجهاز، ولا يوجد رمز محفوظ عليه الآن. سجّل الدخول إلى تيفرا "
    "عبر الإنترنت مرة واحدة، ثم حاول مجدداً. إن تعذّر استخدام تيفرا، اتصل بدعم تيفرا.",  // pin_needed_body
    "أدخل رمز PIN لآخر شخص سجّل الدخول على هذا الجهاز.",                                // pin_prompt
    "رمز PIN خاطئ. {count} محاولات أخرى قبل الانتظار.",                                // pin_wrong_count
    "رمز PIN خاطئ. حاول مجدداً عند {time}.",                                            // pin_wrong_wait
    "لا توجد نسخة سابقة للعودة إليها",                                                 // no_backup_title
    "تُحفظ نسخة قبل كل تحديث. لم يُحدَّث هذا الجهاز منذ ذلك الحين.",                       // no_backup_body
    "إغلاق",                                                                           // close
};

// Some entries repeat the words of others, here and in the other two tables: still_open_body names
// the button label try_again, and restore_running_body names the window by its title. Change such
// a label and the sentence that mentions it together, or the text will send people to a button
// that they cannot find. French puts a space before a colon, semicolon or question mark and inside
// its quotation marks, so those spaces belong to the text. Seven entries are split over several
// literals, pin_needed_body over three, and each piece but the last ends in the space that
// separates the words.
constexpr Table french = {
    "Récupération Tivra",                                                                 // title
    "Vérification de cette caisse…",                                                      // checking
    "Remettre Tivra dans la version qu'il avait avant sa dernière mise à jour.",          // intro_user
    "Vous avez maintenu Maj au démarrage de Tivra, il s'est donc ouvert ici.",            // intro_shift_at_launch
    "Tivra n'a pas pu démarrer après sa dernière mise à jour.",                           // intro_failed_start
    "La dernière mise à jour de Tivra ne s'est pas installée jusqu'au bout.",             // intro_failed_install
    "Revenir à la version que Tivra avait avant sa dernière mise à jour.",                // intro_revert
    "Tivra {version} · enregistré le {date}",                                             // saved_line
    "Installé actuellement : Tivra {new}",                                                // installed_now
    "Ce que fait la restauration",                                                        // what_restore_does
    "Ferme Tivra et réinstalle la version {version}.",                                    // does_close
    "Remet les données de cette caisse telles qu'elles étaient le {date}.",               // does_data
    "Relance Tivra.",                                                                     // does_start
    "Restaurer {version}",                                                                // restore_button
    "Quand Tivra proposera de nouveau {new}, appuyez sur « Ignorer cette version ».",     // skip_hint_press
    "Tivra ne proposera plus {new} sur cette caisse ; il attendra la version suivante.",  // skip_hint_auto
    "Une seule version précédente est conservée.",                                        // only_one_kept
    "Ce qui a changé sur cette caisse depuis la mise à jour (ventes en attente, ses propres réglages) revient "
    "aussi. Rien ne change sur le serveur.",  // data_goes_back
    "Ce qui s'est passé",                     // what_went_wrong
    "Restaurer Tivra {version} ?",            // confirm_title
    "Tivra se ferme pendant environ une minute. Rien n'est supprimé : ce que contient cette caisse est mis de "
    "côté.",                                                   // confirm_body
    "Restaurer maintenant",                                    // restore_now
    "Retour",                                                  // back
    "{count} ventes ne sont pas encore parvenues au serveur",  // unsent_title
    "Une vente n'est pas encore parvenue au serveur",          // unsent_title_one
    "Restaurer maintenant les ferait perdre. Connectez cette caisse à internet et ouvrez Tivra pour qu'elles "
    "partent, puis revenez ici. Si elles ne peuvent pas partir, exportez-les pour les saisir à nouveau.",  // unsent_body
    "Exporter les ventes non envoyées",     // export_unsent
    "Enregistré dans {path}",               // saved_to
    "Tivra {version} ne peut plus vendre",  // too_old_title
    "Le serveur exige désormais Tivra {minimum} ou plus récent : cette caisse ne pourrait pas vendre avec "
    "{version}. Appelez le support Tivra.",                          // too_old_body
    "Tivra est encore ouvert",                                       // still_open_title
    "Fermez Tivra sur cet ordinateur, puis appuyez sur Réessayer.",  // still_open_body
    "Tivra est déjà en cours de restauration",                       // restore_running_title
    "Une autre fenêtre de Récupération Tivra restaure cette caisse. Attendez la fin : Tivra démarrera tout seul "
    "une fois terminé.",                                                                       // restore_running_body
    "La version précédente ne peut pas être remise ici",                                       // cannot_title
    "Tivra {version} est la version de cette caisse",                                          // same_version_title
    "Sa copie enregistrée est cette même version : il n'y a rien de plus ancien à remettre.",  // same_version_body
    "Le programme d'installation de Tivra {version} manque ou est endommagé sur cette caisse. Appelez le support "
    "Tivra.",                                                                           // installer_missing_body
    "Réessayer",                                                                        // try_again
    "Restauration de Tivra {version}",                                                  // working_title
    "Fermeture de Tivra",                                                               // step_closing
    "Installation de Tivra {version}",                                                  // step_installing
    "Remise en place des données de cette caisse",                                      // step_restoring
    "Démarrage de Tivra",                                                               // step_starting
    "Tivra {version} est de retour",                                                    // done_title
    "Tivra démarre. Quand il proposera {new}, appuyez sur « Ignorer cette version ».",  // done_skip_press
    "Tivra démarre. Il ne proposera plus {new} sur cette caisse ; il attendra la version suivante.",  // done_skip_auto
    "La restauration n'a pas abouti",                                                                 // failed_title
    "La restauration n'est pas terminée. {message} Si cela se reproduit, appelez le support Tivra.",  // failed_body
    "La restauration demande un code PIN",  // pin_needed_title
    "Tivra demande le code PIN de la dernière personne connectée sur cette caisse, et aucun n'y est enregistré "
    "pour l'instant. Connectez-vous une fois à Tivra en ligne, puis réessayez. Si Tivra est inutilisable, appelez "
    "le support Tivra.",                                                          // pin_needed_body
    "Saisissez le code PIN de la dernière personne connectée sur cette caisse.",  // pin_prompt
    "Code PIN erroné. Encore {count} essais avant une attente.",                  // pin_wrong_count
    "Code PIN erroné. Réessayez à {time}.",                                       // pin_wrong_wait
    "Il n'y a pas de version précédente à restaurer",                             // no_backup_title
    "Une copie est enregistrée avant chaque mise à jour. Cette caisse n'a pas été mise à jour depuis.",  // no_backup_body
    "Fermer",                                                                                            // close
};

}  // namespace

// Looks up one raw text. The result is a view of a string literal, so it costs no copy, stays
// valid for the whole run and needs no freeing. Placeholders come back unfilled: restore_button in
// English is "Restore {version}", and only with 0.4.8 put in does it read "Restore 0.4.8". No
// choice between related keys is made here either. For a single unsent sale the caller has to ask
// for unsent_title_one, which has no {count}, instead of unsent_title; the same goes for the pairs
// that end in press and auto.
std::string_view text(Lang lang, TextKey key) {
  // The value of the key is the position in the table, so the enumerators have to run from 0
  // without gaps in the order of the entries: title is at 0, restore_button at 13 and close at 56.
  // Indexing a std::array with brackets checks no bounds, so the key must be a real enumerator and
  // not a count or a number cast from elsewhere. A new key needs its text at the same position in
  // all three tables and a matching text_key_count; if one table is forgotten, its later texts
  // answer to the wrong keys.
  const auto index = static_cast<std::size_t>(key);
  // The languages are listed without a default, so a compiler that warns about unhandled
  // enumerators can point here when one is added to Lang. Until it has a case of its own, such a
  // language leaves the switch and is shown in English. The language comes in as an argument and
  // nothing is remembered between calls, so a caller has to pass the same one each time to keep a
  // screen in one language.
  switch (lang) {
    case Lang::Arabic:
      // The view says nothing about direction. Whoever lays the text out has to ask for right to
      // left through the separate field of TextRequest, or use the natural alignment, which goes
      // by each line's own paragraph. Arabic letters take two bytes each in UTF-8, so the size of
      // the view is not a number of letters, and a cut has to fall between characters, as
      // cut_points in the text cache makes sure.
      return arabic[index];
    case Lang::French:
      // These texts are often longer than the English ones: restore_now has 20 characters here
      // against 11 there. A button or line sized for English may therefore be too narrow, so
      // widths should come from the shaped text. Accents also make the byte count larger than the
      // letter count: "Réessayer" has 9 letters and 10 bytes.
      return french[index];
    case Lang::English:
      // English has its case only to complete the list. It leaves the switch for the return below,
      // so the English table is named in one place, which serves both this language and the
      // fallback.
      break;
  }
  // Reached for English and for any value of Lang without a case above. The fallback replaces the
  // language only, not the key: the same index is used, so the reader gets the right sentence in
  // English and not a blank. It works per call and for the whole text; there is no fallback for a
  // single entry, so an entry left empty in the Arabic or French table is returned empty.
  return english[index];
}

}  // namespace tivra::recovery::window
