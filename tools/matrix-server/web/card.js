// One switcher's section of the page, built once: a state that comes changes only what
// differs (a button's pressed state, a text, a preset added or gone), so a press held or
// the keyboard's focus outlives every live update. A click shows its button pending until
// the answer, and an error beside the control that was clicked.

import { api } from "./api.js";

const OUTPUTS = ["A", "B", "C", "D"];
const INPUTS = [1, 2, 3, 4];

function element(tag, properties = {}, children = [], attributes = {}) {
  const made = Object.assign(document.createElement(tag), properties);
  for (const [name, value] of Object.entries(attributes)) made.setAttribute(name, value);
  made.append(...children);
  return made;
}

function setText(node, text) {
  if (node.textContent !== text) node.textContent = text;
}

function setAttribute(node, name, value) {
  if (node.getAttribute(name) !== value) node.setAttribute(name, value);
}

function setProperty(node, name, value) {
  if (node[name] !== value) node[name] = value;
}

function message() {
  return element("p", { className: "message" }, [], { role: "alert" });
}

// `request` for a click on `button`: pending until the answer, the error in `shown`.
async function press(button, shown, request) {
  if (button.getAttribute("aria-busy") === "true") return null;
  setText(shown, "");
  button.setAttribute("aria-busy", "true");
  const answer = await request();
  button.removeAttribute("aria-busy");
  if (!answer.ok) setText(shown, answer.body.error ?? `failed (${answer.status})`);
  return answer;
}

function outputName(state, output) { return state.names?.outputs?.[output] || `Output ${output}`; }
function inputName(state, input) { return state.names?.inputs?.[String(input)] || `In ${input}`; }

function linkText(state) {
  if (state.link === "up") return `connected (${state.via})`;
  if (state.link === "down") {
    const since = new Date(state.unreachable_since).toLocaleString();
    return `unreachable since ${since}: ${state.error ?? ""}`;
  }
  if (state.link === "silent") return `not answering (${state.via})`;
  return `connecting (${state.via})`;
}

export class SwitcherCard {
  constructor(name) {
    this.name = name;
    this.outputs = new Map();  // letter -> { row, label, buttons, message }
    this.presets = new Map();  // preset name -> { item, recall, rename, remove }
    this.link = element("p", { className: "link" });
    this.section = element("section", { className: "switcher" }, [
      element("h2", { textContent: name }),
      this.link,
      element("div", { className: "outputs" }, OUTPUTS.map((output) => this.outputRow(output))),
      this.presetPart(),
      this.namesPart(),
    ], { "aria-label": `Switcher ${name}`, "data-switcher": name });
  }

  outputRow(output) {
    const shown = message();
    const buttons = new Map(INPUTS.map((input) => {
      const button = element("button", { type: "button" }, [], { "data-output": output, "data-input": String(input) });
      button.addEventListener("click", () =>
        press(button, shown, () => api(`/${this.name}/route`, "POST", { output, input })));
      return [input, button];
    }));
    const label = element("span", { className: "name" });
    const row = element("div", { className: "output" }, [
      label, element("div", { className: "inputs" }, [...buttons.values()]), shown,
    ], { role: "group", "data-output": output });
    this.outputs.set(output, { row, label, buttons });
    return row;
  }

  presetPart() {
    this.presetList = element("ul", { className: "preset-list" }, [], { "aria-label": "Presets" });
    this.presetMessage = message();
    const field = element("input", { type: "text", placeholder: "preset name", maxLength: 40 },
      [], { "aria-label": "Name of the preset to save" });
    const save = element("button", { type: "button", textContent: "Save routing" }, [],
      { "aria-label": "Save the current routing as a preset" });
    save.addEventListener("click", async () => {
      const preset = field.value.trim();
      if (!preset) return;
      const answer = await press(save, this.presetMessage,
        () => api(`/${this.name}/presets/${encodeURIComponent(preset)}`, "PUT"));
      if (answer?.ok && field.value.trim() === preset) field.value = "";
    });
    return element("div", { className: "presets" }, [
      element("h3", { textContent: "Presets" }), this.presetList,
      element("div", { className: "save" }, [field, save]), this.presetMessage,
    ]);
  }

  presetRow(preset) {
    const path = () => `/${this.name}/presets/${encodeURIComponent(preset)}`;
    const recall = element("button", { type: "button", className: "recall", textContent: preset });
    recall.addEventListener("click", () =>
      press(recall, this.presetMessage, () => api(`${path()}/recall`, "POST")));
    const rename = element("button", { type: "button", className: "small", textContent: "Rename" }, [],
      { "aria-label": `Rename preset ${preset}` });
    rename.addEventListener("click", () => {
      const to = prompt(`A new name for preset ${preset}`, preset)?.trim();
      if (to && to !== preset) press(rename, this.presetMessage, () => api(`${path()}/rename`, "POST", { name: to }));
    });
    const remove = element("button", { type: "button", className: "small", textContent: "Delete" }, [],
      { "aria-label": `Delete preset ${preset}` });
    remove.addEventListener("click", () => {
      if (confirm(`Delete preset ${preset}?`)) press(remove, this.presetMessage, () => api(path(), "DELETE"));
    });
    return { item: element("li", {}, [recall, rename, remove]), recall };
  }

  namesPart() {
    this.nameFields = new Map();  // "inputs/1", "outputs/A" -> its field
    const fields = (side, keys, caption) => keys.map((key) => {
      const field = element("input", { type: "text", maxLength: 40 }, [], { "aria-label": `${caption} ${key}` });
      field.addEventListener("input", () => { field.dataset.edited = "true"; });
      this.nameFields.set(`${side}/${key}`, field);
      return element("label", {}, [`${caption} ${key}`, field]);
    });
    const shown = message();
    const save = element("button", { type: "submit", textContent: "Save names" });
    const form = element("form", { className: "names" }, [
      element("fieldset", {}, [element("legend", { textContent: "Inputs" }), ...fields("inputs", INPUTS, "Input")]),
      element("fieldset", {}, [element("legend", { textContent: "Outputs" }), ...fields("outputs", OUTPUTS, "Output")]),
      save, shown,
    ]);
    form.addEventListener("submit", async (event) => {
      event.preventDefault();
      const names = { inputs: {}, outputs: {} };
      for (const [key, field] of this.nameFields) {
        const [side, port] = key.split("/");
        names[side][port] = field.value.trim();
      }
      const answer = await press(save, shown, () => api(`/${this.name}/names`, "PUT", names));
      if (answer?.ok) for (const field of this.nameFields.values()) delete field.dataset.edited;
    });
    return element("details", {}, [element("summary", { textContent: "Names" }), form]);
  }

  update(state) {
    const up = state.link === "up";
    setAttribute(this.link, "class", `link ${state.link}`);
    setText(this.link, linkText(state));
    for (const [output, { row, label, buttons }] of this.outputs) {
      const outputLabel = outputName(state, output);
      setText(label, outputLabel);
      setAttribute(row, "aria-label", outputLabel);
      for (const [input, button] of buttons) {
        setText(button, inputName(state, input));
        setAttribute(button, "aria-label", `${outputLabel}: ${inputName(state, input)}`);
        setAttribute(button, "aria-pressed", String(state.routing?.[output] === input));
        setProperty(button, "disabled", !up);
      }
    }
    this.updatePresets(state, up);
    for (const [key, field] of this.nameFields) {
      const [side, port] = key.split("/");
      if (!field.dataset.edited && document.activeElement !== field)
        setProperty(field, "value", state.names?.[side]?.[port] ?? "");
    }
  }

  updatePresets(state, up) {
    const names = Object.keys(state.presets ?? {});  // in the order of their names
    for (const [preset, row] of this.presets)
      if (!names.includes(preset)) {
        row.item.remove();
        this.presets.delete(preset);
      }
    names.forEach((preset, index) => {
      if (!this.presets.has(preset)) this.presets.set(preset, this.presetRow(preset));
      const { item, recall } = this.presets.get(preset);
      if (this.presetList.children[index] !== item)
        this.presetList.insertBefore(item, this.presetList.children[index] ?? null);
      const active = state.active_preset === preset;
      setAttribute(recall, "class", active ? "recall active" : "recall");
      setAttribute(recall, "aria-label", `Recall preset ${preset}${active ? " (active)" : ""}`);
      setAttribute(recall, "aria-pressed", String(active));
      setProperty(recall, "disabled", !up);
    });
  }
}
