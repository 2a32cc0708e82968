// The line a page shows while a long export runs: how far it is, and the
// button that stops it.
import { Button, Group, Progress as Bar, Text } from "@mantine/core";
import { useTranslation } from "react-i18next";
import type { Progress } from "./pagers";

interface ExportProgressProps {
  progress: Progress | null;
  onCancel: () => void;
  /** The page's own progress sentence; else "Exporting {{loaded}} of {{total}}…". */
  label?: (progress: Progress) => string;
}

export function ExportProgress({ progress, onCancel, label }: ExportProgressProps) {
  const { t } = useTranslation("pos");
  if (!progress) return null;
  const { loaded, total } = progress;
  const text =
    label?.(progress) ?? (total === null ? t("kitSheets.exportingCount", { loaded }) : t("kitSheets.exporting", { loaded, total }));
  const share = total ? Math.min(100, (loaded / total) * 100) : null;
  return (
    <Group gap="sm" wrap="nowrap" role="status" aria-live="polite">
      <Text size="sm">{text}</Text>
      {share !== null && <Bar value={share} w={120} aria-hidden />}
      <Button size="xs" variant="default" onClick={onCancel}>
        {t("kitSheets.cancel")}
      </Button>
    </Group>
  );
}
