// The language switcher's menu: the languages by their own names, each
// marked with its language and direction.
import { Menu } from "@mantine/core";
import "@mantine/core/styles/UnstyledButton.css";
import "@mantine/core/styles/Popover.css";
import "@mantine/core/styles/Menu.css";
import { useQueryClient } from "@tanstack/react-query";
import { LANGUAGES } from "../../domain/lib/languages";
import { useLocale } from "../i18n/locale-store";
import { usePage } from "../session/page-objects";
import { ComponentLibrary } from "../theme/component-library";
import { chooseLanguage } from "./choose-language";
import { LanguageButton } from "./language-button";

export function LocaleMenu({ openAtStart = false }: { openAtStart?: boolean }) {
  const current = useLocale((state) => state.locale);
  const { server, session } = usePage();
  const personId = session((state) => state.user?.id ?? null);
  const queryClient = useQueryClient();
  return (
    <ComponentLibrary>
      <Menu position="bottom-end" withinPortal defaultOpened={openAtStart}>
        <Menu.Target>
          <LanguageButton />
        </Menu.Target>
        <Menu.Dropdown>
          {LANGUAGES.map((language) => (
            <Menu.Item
              key={language.code}
              lang={language.code}
              dir={language.rtl ? "rtl" : "ltr"}
              aria-current={language.code === current ? "true" : undefined}
              onClick={() => void chooseLanguage(language.code, personId, { server, queryClient })}
            >
              {language.native}
            </Menu.Item>
          ))}
        </Menu.Dropdown>
      </Menu>
    </ComponentLibrary>
  );
}
