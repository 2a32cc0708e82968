// Paper in pages for the page's own print: each page breaks before the next
// and ends with "Page x of y".
import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { pageFeet } from "../../../domain/kit/printing/paged-paper";
import "./printing.css";

export function PagedPaper({ pages }: { pages: readonly ReactNode[] }) {
  const { t } = useTranslation("pos");
  const feet = pageFeet(pages.length);
  return (
    <div className="kit-paged">
      {pages.map((content, index) => (
        <section key={index} className="kit-paged-page">
          <div className="kit-paged-body">{content}</div>
          <footer className="kit-paged-foot">{t("kit.print.pageOf", feet[index]!)}</footer>
        </section>
      ))}
    </div>
  );
}
