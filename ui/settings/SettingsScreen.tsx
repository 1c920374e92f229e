import { ScreenPlaceholder } from "../app/ScreenPlaceholder";
import type { CloudIdentity, HealthStatus } from "../app/types";

export interface SettingsScreenProps {
  desktopActive: boolean;
  health: HealthStatus | null;
  healthError: string | null;
  onAuthChanged: (identity: CloudIdentity) => void;
}

export function SettingsScreen(props: SettingsScreenProps) {
  void props;
  return <ScreenPlaceholder route="settings" />;
}
