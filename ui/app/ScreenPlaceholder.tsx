import { Card, CardBody, CardHeader } from "./kit";
import { routeDef, type RouteId } from "./routes";

/** Stands in for a screen that is not built yet, so that its route already works. */
export function ScreenPlaceholder({ route }: { route: RouteId }) {
  const def = routeDef(route);
  return (
    <Card>
      <CardHeader title={def.label} subtitle={def.description} />
      <CardBody>
        <p className="text-sm text-gray-600" data-testid="screen-placeholder">
          This screen is coming in a later version of Velmoran Typing Tutor.
        </p>
      </CardBody>
    </Card>
  );
}
