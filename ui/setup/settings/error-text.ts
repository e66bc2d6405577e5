// The sentence a failed command carries, or the page's fallback when it has none.
import { errorMessageOf } from "../../components";

export const errorText = (failure: unknown, fallback: string) => errorMessageOf(failure, fallback);
