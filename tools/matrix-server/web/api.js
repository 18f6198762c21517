// The server's API as the page asks it: the session's cookie goes along by itself. An
// answer is { ok, status, body }; a server that cannot be reached answers status 0.

export async function api(path, method = "GET", body) {
  const headers = body === undefined ? {} : { "Content-Type": "application/json" };
  try {
    const response = await fetch(`/api/v1/switchers${path}`, {
      method, headers, body: body === undefined ? undefined : JSON.stringify(body),
    });
    return { ok: response.ok, status: response.status, body: await response.json().catch(() => ({})) };
  } catch {
    return { ok: false, status: 0, body: { error: "server unreachable" } };
  }
}
