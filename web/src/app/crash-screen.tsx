// Catches what throws while rendering the routes and replaces the whole
// window with one card until the page is reloaded.
import { Component, type ErrorInfo, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { renderCrashFields } from "../platform/errors/crash-report";
import type { ClientErrorReporter } from "../platform/errors/client-errors";

export function CrashScreen({ error, onReload }: { error: unknown; onReload: () => void }) {
  const { t } = useTranslation("nav");
  const message = error instanceof Error && error.message ? error.message : t("crash.fallbackMessage");
  return (
    <div className="crash-screen" role="alert">
      <div className="crash-card">
        <h1 className="crash-title">{t("crash.title")}</h1>
        <p className="crash-message">{message}</p>
        <button type="button" className="crash-reload" onClick={onReload}>
          {t("crash.reload")}
        </button>
      </div>
    </div>
  );
}

interface Props {
  children: ReactNode;
  errors: Pick<ClientErrorReporter, "report">;
  onReload?: () => void;
}

export class CrashBoundary extends Component<Props, { crashed: boolean; error: unknown }> {
  state = { crashed: false, error: null as unknown };

  static getDerivedStateFromError(error: unknown) {
    return { crashed: true, error };
  }

  componentDidCatch(error: unknown, info: ErrorInfo): void {
    const { message, detail } = renderCrashFields(error, info.componentStack);
    this.props.errors.report("render_crash", message, detail);
  }

  render() {
    if (!this.state.crashed) return this.props.children;
    const reload = this.props.onReload ?? (() => window.location.reload());
    return <CrashScreen error={this.state.error} onReload={reload} />;
  }
}
