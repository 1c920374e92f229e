// The ten screens of the application, in sidebar order. A route is only a value in the root's memory:
// there are no addresses or history entries per screen.
import {
  Award,
  BookOpen,
  ChartColumn,
  ClipboardCheck,
  GraduationCap,
  Keyboard,
  LayoutDashboard,
  RotateCcwClock,
  Settings,
  User,
  type LucideIcon,
} from "lucide-react";

export type RouteId =
  | "dashboard"
  | "lessons"
  | "practice"
  | "typing-test"
  | "exam-practice"
  | "progress"
  | "history"
  | "reports"
  | "profile"
  | "settings";

export type RouteGroupId = "learn" | "insights" | "system";

export interface RouteDef {
  id: RouteId;
  label: string;
  description: string;
  group: RouteGroupId;
}

export const ROUTES: readonly RouteDef[] = [
  { id: "dashboard", label: "Dashboard", description: "Overview, daily goals, and quick-start modules", group: "learn" },
  { id: "lessons", label: "Typing Lessons", description: "Structured English and Hindi step-by-step courses", group: "learn" },
  { id: "practice", label: "Practice Mode", description: "Free-form drills with live keyboard and finger guide", group: "learn" },
  { id: "typing-test", label: "Typing Test", description: "Timed and passage assessments with WPM & accuracy scoring", group: "learn" },
  { id: "exam-practice", label: "Exam Practice", description: "SSC, CPCT, and High Court exam-style typing simulations", group: "learn" },
  { id: "progress", label: "Progress Tracking", description: "Speed and accuracy trends across English & Hindi layouts", group: "insights" },
  { id: "history", label: "Test History", description: "Complete log of local and synchronized test attempts", group: "insights" },
  { id: "reports", label: "Reports & Certificates", description: "Printable performance reports and achievement certificates", group: "insights" },
  { id: "profile", label: "Student Profile", description: "Manage local student profiles and learning targets", group: "system" },
  { id: "settings", label: "Settings", description: "Keyboard layouts, local storage, sync, and app diagnostics", group: "system" },
];

export const ROUTE_GROUP_LABELS: Record<RouteGroupId, string> = {
  learn: "Learn & Practice",
  insights: "Progress & Reports",
  system: "Account & System",
};

export const ROUTE_GROUP_ORDER: readonly RouteGroupId[] = ["learn", "insights", "system"];

export const ROUTE_ICONS: Record<RouteId, LucideIcon> = {
  dashboard: LayoutDashboard,
  lessons: BookOpen,
  practice: Keyboard,
  "typing-test": ClipboardCheck,
  "exam-practice": GraduationCap,
  progress: ChartColumn,
  history: RotateCcwClock,
  reports: Award,
  profile: User,
  settings: Settings,
};

export function routeDef(id: RouteId): RouteDef {
  return ROUTES.find((route) => route.id === id) ?? ROUTES[ROUTES.length - 1];
}
