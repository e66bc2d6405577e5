// The maker's account website, where billing, services and the profile are
// managed. The core knows the site it signs in with (a setting of its start,
// with the product's site as the default), so the page asks it for the
// address rather than carrying one of its own.
import { getAccountWebPageUrl, openExternalUrl } from "../../bridge";

// Opens the website's sign-in page, from which a signed-in user reaches their account.
export async function openAccountWebPage(): Promise<void> {
  await openExternalUrl(await getAccountWebPageUrl());
}
