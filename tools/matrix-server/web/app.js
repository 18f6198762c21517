// The web page of matrix-server: a section for each switcher (card.js), kept current by the
// live stream. While the stream is gone the page is greyed and takes no click, says since
// when the server is unreachable, and connects again after 1 s, 2 s, 4 s ... 10 s.

import { SwitcherCard } from "./card.js";

const FIRST_RETRY_MS = 1000;
const LAST_RETRY_MS = 10000;
const POLICY_VIOLATED = 1008;  // the server refused the stream: no session

const main = document.getElementById("switchers");
const status = document.getElementById("stream");
const cards = new Map();  // switcher name -> its SwitcherCard
let retryMs = FIRST_RETRY_MS;
let unreachableSince = null;

function show(state) {
  let card = cards.get(state.name);
  if (!card) {
    card = new SwitcherCard(state.name);
    cards.set(state.name, card);
    main.append(card.section);
  }
  card.update(state);
}

function setOnline(online, why) {
  document.body.classList.toggle("offline", !online);
  main.inert = !online;
  if (online) {
    unreachableSince = null;
    retryMs = FIRST_RETRY_MS;
    status.textContent = "live";
    return;
  }
  unreachableSince ??= new Date();
  status.textContent = why ?? `server unreachable since ${unreachableSince.toLocaleTimeString()}`;
}

function listen() {
  const url = new URL("/api/v1/stream", location.href);
  url.protocol = location.protocol === "https:" ? "wss:" : "ws:";
  const stream = new WebSocket(url);
  stream.addEventListener("message", (message) => {
    const event = JSON.parse(message.data);
    if (event.type === "hello") {
      setOnline(true);
      event.switchers.forEach(show);
    }
    if (event.type === "state") show(event.state);
  });
  stream.addEventListener("close", (closed) => {
    setOnline(false, closed.code === POLICY_VIOLATED
      ? "this page needs the server's token: open it once as /?token=TOKEN" : undefined);
    setTimeout(listen, retryMs);
    retryMs = Math.min(retryMs * 2, LAST_RETRY_MS);
  });
}

listen();
