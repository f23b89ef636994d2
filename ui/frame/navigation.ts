/** Moving between the two pages inside the running program, without reloading it. */
import { goto } from '$app/navigation';
import { resolve } from '$app/paths';

export type PageRoute = '/' | '/settings';

/** Shows the page of the route; the layout and the title bar stay as they are. */
export function navigateTo(route: PageRoute): Promise<void> {
  return goto(resolve(route));
}
