import {
  Baby,
  BookOpen,
  Brain,
  Briefcase,
  Church,
  Code,
  Dumbbell,
  Globe,
  GraduationCap,
  HandHeart,
  Heart,
  House,
  Landmark,
  Music,
  Palette,
  PersonStanding,
  PiggyBank,
  Sprout,
  Star,
  Stethoscope,
  User,
  Users,
  createLucideIcon,
  type LucideIcon,
} from "lucide-react";
import { DEFAULT_ROLE_ICON } from "./api";

/** A ball with its seams: a vertical and a horizontal one and two curving down the sides. */
const Ball = createLucideIcon("ball", [
  ["circle", { cx: "12", cy: "12", r: "10", key: "ball-outline" }],
  ["path", { d: "M12 2v20", key: "ball-vertical" }],
  ["path", { d: "M2 12h20", key: "ball-horizontal" }],
  ["path", { d: "M5.3 4.6C7.4 6.5 8.5 9.1 8.5 12s-1.1 5.5-3.2 7.4", key: "ball-left" }],
  ["path", { d: "M18.7 4.6c-2.1 1.9-3.2 4.5-3.2 7.4s1.1 5.5 3.2 7.4", key: "ball-right" }],
]);

/** The glyphs a role can carry, in the order the icon picker shows them. */
export const ROLE_ICONS = {
  user: User,
  baby: Baby,
  heart: Heart,
  users: Users,
  code: Code,
  star: Star,
  briefcase: Briefcase,
  "graduation-cap": GraduationCap,
  dumbbell: Dumbbell,
  music: Music,
  palette: Palette,
  dribbble: Ball,
  stethoscope: Stethoscope,
  landmark: Landmark,
  "hand-heart": HandHeart,
  brain: Brain,
  "person-standing": PersonStanding,
  sprout: Sprout,
  globe: Globe,
  house: House,
  church: Church,
  "book-open": BookOpen,
  "piggy-bank": PiggyBank,
} satisfies Record<string, LucideIcon>;

export type RoleIconName = keyof typeof ROLE_ICONS;

export const ROLE_ICON_NAMES = Object.keys(ROLE_ICONS) as RoleIconName[];

function isRoleIconName(name: string): name is RoleIconName {
  return Object.hasOwn(ROLE_ICONS, name);
}

/** The glyph of an icon name; names outside the table show the star. */
export function roleIcon(name: string | null | undefined): LucideIcon {
  return name && isRoleIconName(name) ? ROLE_ICONS[name] : ROLE_ICONS[DEFAULT_ROLE_ICON];
}
