// The web page of matrix-server: each switcher's outputs with their names and inputs, a
// click to route, the presets (saved from the current routing, recalled, the active one
// marked) and the link, kept current by the live stream.

const OUTPUTS = ["A", "B", "C", "D"];
const INPUTS = [1, 2, 3, 4];
const token = new URLSearchParams(location.search).get("token");
const cards = new Map();  // switcher name -> its section

function api(path, method = "GET", body) {
  const headers = { "Content-Type": "application/json" };
  if (token) headers.Authorization = `Bearer ${token}`;
  return fetch(`/api/v1/switchers${path}`, { method, headers, body: body && JSON.stringify(body) })
    .then(async (response) => ({ ok: response.ok, body: await response.json().catch(() => ({})) }));
}

function element(tag, properties = {}, children = []) {
  const made = Object.assign(document.createElement(tag), properties);
  for (const child of children) made.append(child);
  return made;
}

function outputName(state, output) { return state.names?.outputs?.[output] || `Output ${output}`; }
function inputName(state, input) { return state.names?.inputs?.[String(input)] || `In ${input}`; }

function linkText(state) {
  if (state.link === "up") return `connected (${state.via})`;
  if (state.link === "down") return `unreachable since ${new Date(state.unreachable_since).toLocaleString()}: ${state.error ?? ""}`;
  return `connecting (${state.via})`;
}

async function run(card, request) {
  const message = card.querySelector(".message");
  message.textContent = "";
  const { ok, body } = await request;
  if (!ok) message.textContent = body.error ?? "failed";
}

// The parts of a switcher's section that stay: its title, the save row and the message.
function card(name) {
  if (cards.has(name)) return cards.get(name);
  const section = element("section", { className: "switcher" });
  section.setAttribute("aria-label", `Switcher ${name}`);
  section.dataset.switcher = name;
  const nameField = element("input", { type: "text", placeholder: "preset name", maxLength: 40 });
  nameField.setAttribute("aria-label", "Name of the preset to save");
  const save = element("button", { textContent: "Save routing" });
  save.setAttribute("aria-label", "Save the current routing as a preset");
  save.addEventListener("click", () => {
    const preset = nameField.value.trim();
    if (preset) run(section, api(`/${name}/presets/${encodeURIComponent(preset)}`, "PUT", {}));
  });
  section.append(
    element("h2", { textContent: name }),
    element("p", { className: "link" }),
    element("div", { className: "outputs" }),
    element("div", { className: "presets" }, [
      element("h3", { textContent: "Presets" }),
      element("div", { className: "preset-list" }),
      element("div", { className: "save" }, [nameField, save]),
    ]),
    element("p", { className: "message", role: "alert" }),
  );
  document.getElementById("switchers").append(section);
  cards.set(name, section);
  return section;
}

function render(state) {
  const section = card(state.name);
  const up = state.link === "up";
  const routing = state.routing ?? {};
  const outputs = OUTPUTS.map((output) => {
    const label = outputName(state, output);
    const buttons = INPUTS.map((input) => {
      const button = element("button", { textContent: inputName(state, input), disabled: !up });
      button.setAttribute("aria-label", `${label}: ${inputName(state, input)}`);
      button.setAttribute("aria-pressed", String(routing[output] === input));
      button.dataset.output = output;
      button.dataset.input = String(input);
      button.addEventListener("click", () => run(section, api(`/${state.name}/route`, "POST", { output, input })));
      return button;
    });
    const row = element("div", { className: "output" }, [
      element("span", { className: "name", textContent: label }),
      element("div", { className: "inputs" }, buttons),
    ]);
    row.setAttribute("role", "group");
    row.setAttribute("aria-label", label);
    row.dataset.output = output;
    return row;
  });

  const presets = Object.keys(state.presets ?? {}).map((preset) => {
    const button = element("button", { textContent: preset, disabled: !up });
    const active = state.active_preset === preset;
    if (active) button.className = "active";
    button.setAttribute("aria-label", `Recall preset ${preset}${active ? " (active)" : ""}`);
    button.setAttribute("aria-pressed", String(active));
    button.addEventListener("click", () => run(section, api(`/${state.name}/presets/${encodeURIComponent(preset)}/recall`, "POST")));
    return button;
  });
  const link = section.querySelector(".link");
  link.className = `link ${state.link}`;
  link.textContent = linkText(state);
  section.querySelector(".outputs").replaceChildren(...outputs);
  section.querySelector(".preset-list").replaceChildren(...presets);
}

function listen() {
  const status = document.getElementById("stream");
  const url = new URL("/api/v1/stream", location.href);
  url.protocol = location.protocol === "https:" ? "wss:" : "ws:";
  if (token) url.searchParams.set("token", token);
  const stream = new WebSocket(url);
  stream.addEventListener("open", () => { status.textContent = "live"; });
  stream.addEventListener("message", (message) => {
    const event = JSON.parse(message.data);
    if (event.type === "hello") event.switchers.forEach(render);
    if (event.type === "state") render(event.state);
  });
  stream.addEventListener("close", () => {
    status.textContent = "reconnecting…";
    setTimeout(listen, 2000);
  });
}

listen();
