// The plain panel of the pages, and its dashed, centred variant for empty
// states. Extra classes and attributes pass through to the section.
import type { HTMLAttributes } from "react";
import { cx } from "./class-names";

export type CardProps = HTMLAttributes<HTMLElement>;

export function Card({ className, ...rest }: CardProps) {
  return <section className={cx("rounded-lg border border-line bg-surface p-4", className)} {...rest} />;
}

export interface EmptyStateCardProps extends CardProps {
  title: string;
  description: string;
}

export function EmptyStateCard({ title, description, className, ...rest }: EmptyStateCardProps) {
  return (
    <Card
      className={cx("flex flex-col items-center justify-center gap-1 border-dashed py-10 text-center", className)}
      {...rest}
    >
      <h2 className="text-base font-semibold text-fg">{title}</h2>
      <p className="max-w-md text-sm text-fg-muted">{description}</p>
    </Card>
  );
}
