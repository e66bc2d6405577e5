// Shared primitives used by the shell and by the pages of every subsystem.
export { Button, type ButtonProps, type ButtonVariant } from "./button";
export { Card, EmptyStateCard, type CardProps, type EmptyStateCardProps } from "./card";
export { cx } from "./class-names";
export { Modal, type ModalProps } from "./modal";
export { TextArea, TextInput } from "./text-input";
export { sanitizeHtml } from "./sanitize-html";
export { clampWholeNumber } from "./whole-number-input";
export { ErrorView, PanelErrorBoundary, errorSentence, type ErrorViewProps, type PanelErrorBoundaryProps } from "./error-view";
