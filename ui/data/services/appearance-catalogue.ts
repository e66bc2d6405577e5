// The ids of the project appearance catalogue (base entries first, then the
// reward-vault ones), which waypoint folders draw their icon and colour from.
// Anything outside these lists is replaced by the catalogue's default.
export const projectColorIds = [
  "rose", "emerald", "sky", "orange", "indigo", "violet", "teal", "amber", "lime", "slate", "cyan", "fuchsia",
  "crimson", "zinc",
  "coral", "mint", "navy", "gold", "plum", "sage", "peach", "cobalt", "maroon", "olive", "cerulean", "magenta",
  "charcoal", "buttercup",
] as const;

export const projectIconIds = [
  "briefcase", "rocket", "compass", "target", "lightbulb", "book", "bookmark", "chart", "code", "globe", "eye", "key",
  "map-pinned", "box", "shield", "bug", "folder-open", "wrench", "gauge", "clipboard-list", "radar", "route", "wifi",
  "server", "cpu", "webcam", "bell", "mic", "video", "archive", "plane", "mountain", "heart", "leaf", "coffee",
  "palette", "sparkles", "settings", "pen", "eye-off", "key-round", "map", "package", "shield-check", "bug-off",
  "folder", "hammer", "timer", "file-text", "satellite", "milestone", "wifi-off", "database", "lock-keyhole",
  "bell-off", "mic-off", "video-off", "lock-open", "flag", "tree", "medal", "trophy", "crown", "gem", "home", "camera",
  "music", "alarm", "clock", "terminal", "files", "key-square", "shield-alert",
  "anchor", "atom", "beaker", "bot", "brain", "brush", "calendar", "car", "cloud", "coins", "crosshair", "diamond",
  "dice", "film", "flame", "gamepad", "glasses", "graduation-cap", "headphones", "helicopter", "hourglass",
  "ice-cream", "joystick", "lamp-desk", "landmark", "laptop", "magnet", "megaphone", "microscope", "moon",
  "paintbrush", "party-popper", "paw-print", "phone", "piano", "pizza", "plug", "puzzle", "rabbit", "radio",
  "rainbow", "circuit-board", "sailboat", "scissors", "ship", "shopping-bag", "skull", "snowflake", "star", "sun",
  "sun-medium", "telescope", "tent", "ticket", "train", "turtle", "umbrella", "utensils", "wallet", "wand", "waves",
  "zap",
] as const;

export const defaultProjectIconId = "briefcase";
export const defaultProjectColorId = "indigo";
