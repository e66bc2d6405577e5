#!/usr/bin/env node
// A loopback HTTPS stand-in for the maker's hosted service: the account API
// under /v1/auth/, the sign-in web pages, the hosted Velomar routes under
// /v1/velomar/, and a control API under /__control/ that tests use to seed
// sessions, script the next answers and read what was asked.
//
// Run as a program (`node fake-hosted-service.js`): it prints one JSON line
// {"webBase", "apiBase", "caBundle"} once it listens on 127.0.0.1 and serves
// until its standard input closes or it gets SIGTERM. Its certificate comes
// from a throw-away authority made with the openssl tool; `caBundle` is that
// authority's PEM. Imported, `startFakeHostedService()` starts the program as a
// child and answers a handle with `control(...)` for the journeys.
//
// The service keeps what a real one would: rotating refresh tokens (a rotated
// token used again is refused as reuse and ends its whole chain), expiring
// three-part access tokens whose payload carries sub, email, name, picture and
// exp, single-use sign-in codes bound to their PKCE challenge, and a log of
// every request outside /__control/ (method, target, lower-case headers, body).
// A multipart body is logged as its parts instead ({name, fileName,
// contentType, size, sha256}, and `value` for a part without a file name), so a
// long recording's bytes are never kept.
//
// Its sync service keeps one workspace per account with a device per
// fingerprint, a manifest of commits in ascending `seq` (paged with `since` and
// `limit`), a head check on every commit, and an object store on a plain-HTTP
// loopback port of its own (`storageBase`), which answers the CORS preflight of
// the window and checks every presigned PUT's size and SHA-256.
import { execFileSync, spawn } from "node:child_process";
import { createHash, randomBytes, randomUUID } from "node:crypto";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createServer as createPlainServer } from "node:http";
import { createServer } from "node:https";
import { tmpdir } from "node:os";
import path from "node:path";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";

import { parseMultipartForm } from "./multipart-form.js";

const thisFile = fileURLToPath(import.meta.url);

function makeCertificates(dir) {
  const p = (name) => path.join(dir, name);
  const openssl = (args) => execFileSync("openssl", args, { stdio: ["ignore", "ignore", "pipe"] });
  writeFileSync(p("server.ext"), "subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n");
  openssl([
    "req",
    "-x509",
    "-newkey",
    "ec",
    "-pkeyopt",
    "ec_paramgen_curve:prime256v1",
    "-nodes",
    "-keyout",
    p("ca.key"),
    "-out",
    p("ca.pem"),
    "-days",
    "2",
    "-subj",
    "/CN=Tavorin Test Hosted Service CA",
    "-addext",
    "basicConstraints=critical,CA:TRUE",
    "-addext",
    "keyUsage=critical,keyCertSign,cRLSign",
  ]);
  openssl([
    "req",
    "-newkey",
    "ec",
    "-pkeyopt",
    "ec_paramgen_curve:prime256v1",
    "-nodes",
    "-keyout",
    p("server.key"),
    "-out",
    p("server.csr"),
    "-subj",
    "/CN=127.0.0.1",
  ]);
  openssl([
    "x509",
    "-req",
    "-in",
    p("server.csr"),
    "-CA",
    p("ca.pem"),
    "-CAkey",
    p("ca.key"),
    "-CAcreateserial",
    "-out",
    p("server.pem"),
    "-days",
    "2",
    "-extfile",
    p("server.ext"),
  ]);
}

const base64url = (bytes) => Buffer.from(bytes).toString("base64url");
const nowSeconds = () => Math.floor(Date.now() / 1000);

// Everything the service knows, in memory.
function makeState() {
  return {
    accounts: new Map(), // email -> {email, password, name, picture, syncDeviceId}
    refreshTokens: new Map(), // token -> {email, chain, state: "live"|"rotated"|"revoked"|"expired", deviceFingerprint}
    accessTokens: new Map(), // token -> {email, exp}
    codes: new Map(), // code -> {email, challenge, used}
    signIns: [], // {page, query}
    log: [],
    scripted: [], // {method, path, status, body, contentType, drop, delayMs, times}
    tokenShape: { style: "camel", expiresIn: 3600, expiresInText: null, omit: [] },
    signInEmail: "person@example.com",
    // How a sign-in page answers: "redirect" (a 302 to redirect_uri when the
    // desktop sent one, else the link page), "link" (always the page with the
    // tavorin: link) or "wrong-state" (as "redirect", with another state).
    signInMode: "redirect",
    usageShape: "strict", // "strict": the documented usage answers; "loose": the older, looser field names
    // The summary e-mails: each sent one, and each booked one by request id (a
    // booking again under the same id replaces it; a send again under an id
    // already sent is answered as a duplicate and sends nothing).
    zevraEmails: { sent: [], scheduled: new Map() },
    sync: {
      workspaces: new Map(), // email -> {id, devices: Map(fingerprint -> deviceId), entries: [], objects: Map(hash -> Buffer)}
      grants: new Map(), // token -> {kind: "upload"|"download", workspace, contentHash, sizeBytes}
      storageScripted: [], // {method, status, times}
      storageBase: "",
    },
  };
}

function account(state, email, profile = {}) {
  let found = state.accounts.get(email);
  if (!found) {
    found = { email, password: "correct horse", name: null, picture: null, syncDeviceId: null };
    state.accounts.set(email, found);
  }
  for (const key of ["password", "name", "picture", "syncDeviceId"])
    if (profile[key] !== undefined) found[key] = profile[key];
  return found;
}

function accessTokenFor(state, who, lifetime) {
  const exp = nowSeconds() + lifetime;
  const header = base64url(JSON.stringify({ alg: "none", typ: "JWT" }));
  const payload = base64url(
    JSON.stringify({
      sub: `user-${createHash("sha256").update(who.email).digest("hex").slice(0, 12)}`,
      email: who.email,
      name: who.name,
      picture: who.picture,
      exp,
    }),
  );
  const token = `${header}.${payload}.${base64url(randomBytes(16))}`;
  state.accessTokens.set(token, { email: who.email, exp });
  return token;
}

// Issues a new access token and refresh token for the account, in the chain
// `chain` (a new one for a sign-in), and writes the token answer in the shape
// the tests chose. Keys are written by hand so that an answer can carry the
// same key twice, or a number written as the test gave it.
function issueTokens(state, who, chain = randomUUID(), desktopSessionId = null) {
  const shape = state.tokenShape;
  const accessToken = accessTokenFor(state, who, shape.expiresIn);
  const refreshToken = `rt-${base64url(randomBytes(24))}`;
  const sessionId = desktopSessionId ?? `ds-${chain.slice(0, 8)}`;
  state.refreshTokens.set(refreshToken, { email: who.email, chain, sessionId, state: "live" });
  const camel = shape.style !== "snake";
  const name = (c, s) => (camel ? c : s);
  const entries = [
    [name("accessToken", "access_token"), JSON.stringify(accessToken)],
    [name("refreshToken", "refresh_token"), JSON.stringify(refreshToken)],
    [name("expiresIn", "expires_in"), shape.expiresInText ?? JSON.stringify(shape.expiresIn)],
    [name("tokenType", "token_type"), JSON.stringify("Bearer")],
    [name("desktopSessionId", "desktop_session_id"), JSON.stringify(sessionId)],
  ];
  if (who.syncDeviceId) entries.push([name("syncDeviceId", "sync_device_id"), JSON.stringify(who.syncDeviceId)]);
  if (shape.style === "nested") {
    entries.push(["user", JSON.stringify({ email: who.email, name: who.name, avatarUrl: who.picture })]);
  } else {
    entries.push([name("userEmail", "user_email"), JSON.stringify(who.email)]);
    if (who.name) entries.push([name("userName", "user_name"), JSON.stringify(who.name)]);
    if (who.picture) entries.push([name("avatarUrl", "avatar_url"), JSON.stringify(who.picture)]);
  }
  if (shape.style === "duplicate") entries.push(["accessToken", JSON.stringify(accessToken)]);
  if (shape.style === "aliased") entries.push(["access_token", JSON.stringify(accessToken)]);
  const kept = entries.filter(([key]) => !shape.omit.includes(key));
  const body = `{${kept.map(([key, value]) => `${JSON.stringify(key)}:${value}`).join(",")}}`;
  return { body, accessToken, refreshToken };
}

function bearerAccount(state, request) {
  const header = request.headers.authorization ?? "";
  if (!header.startsWith("Bearer ")) return null;
  const token = state.accessTokens.get(header.slice("Bearer ".length));
  if (!token || token.exp <= nowSeconds()) return null;
  return state.accounts.get(token.email) ?? null;
}

function parseJson(text) {
  try {
    return JSON.parse(text);
  } catch {
    return undefined;
  }
}

const json = (status, value) => ({ status, body: JSON.stringify(value), contentType: "application/json" });
const html = (status, text) => ({ status, body: text, contentType: "text/html; charset=utf-8" });

function refresh(state, body) {
  const given = parseJson(body)?.refreshToken;
  const entry = typeof given === "string" ? state.refreshTokens.get(given) : undefined;
  if (!entry) return json(401, { code: "invalid_refresh_token", message: "Unknown refresh token." });
  if (entry.state === "expired")
    return json(401, { code: "expired_refresh_token", message: "The refresh token expired." });
  if (entry.state === "rotated") {
    // A rotated token coming back means two holders: end the whole chain.
    for (const other of state.refreshTokens.values()) if (other.chain === entry.chain) other.state = "revoked";
    return json(401, { code: "invalid_refresh_token_reuse", message: "The refresh token was already used." });
  }
  if (entry.state !== "live")
    return json(401, { code: "invalid_refresh_token", message: "The refresh token was revoked." });
  entry.state = "rotated";
  const issued = issueTokens(state, state.accounts.get(entry.email), entry.chain, entry.sessionId);
  return { status: 200, body: issued.body, contentType: "application/json" };
}

function revoke(state, request, body) {
  if (!bearerAccount(state, request)) return json(401, { message: "Sign in first." });
  const given = parseJson(body)?.refreshToken;
  const entry = typeof given === "string" ? state.refreshTokens.get(given) : undefined;
  if (entry) entry.state = "revoked";
  return json(200, {});
}

function signInAnswer(state, body, register) {
  const request = parseJson(body) ?? {};
  const email = typeof request.email === "string" ? request.email.trim().toLowerCase() : "";
  if (register) {
    if (state.accounts.has(email))
      return json(409, { code: "email_already_exists", message: "An account with this email already exists." });
    account(state, email, { password: request.password });
  }
  const who = state.accounts.get(email);
  if (!who || who.password !== request.password)
    return json(401, { code: "invalid_credentials", message: "Password incorrect." });
  return { status: 200, body: issueTokens(state, who).body, contentType: "application/json" };
}

function exchangeCode(state, body) {
  const request = parseJson(body) ?? {};
  const entry = typeof request.code === "string" ? state.codes.get(request.code) : undefined;
  const challenge =
    typeof request.codeVerifier === "string"
      ? base64url(createHash("sha256").update(request.codeVerifier).digest())
      : "";
  if (!entry || entry.used || entry.challenge !== challenge)
    return json(400, { error: "invalid_grant", message: "The sign-in code is not valid." });
  entry.used = true;
  return { status: 200, body: issueTokens(state, account(state, entry.email)).body, contentType: "application/json" };
}

function signInPage(state, page, url) {
  const query = Object.fromEntries(url.searchParams);
  state.signIns.push({ page, query });
  const code = `code-${base64url(randomBytes(12))}`;
  state.codes.set(code, { email: state.signInEmail, challenge: query.code_challenge ?? "", used: false });
  const sentState = query.state ?? "";
  const returnedState =
    state.signInMode === "wrong-state" ? `${sentState.slice(0, -1)}${sentState.endsWith("A") ? "B" : "A"}` : sentState;
  const pairs = new URLSearchParams({ code, state: returnedState }).toString();
  if (query.redirect_uri && state.signInMode !== "link")
    return {
      status: 302,
      body: "",
      contentType: "text/plain",
      headers: { Location: `${query.redirect_uri}?${pairs}` },
    };
  return html(
    200,
    `<!doctype html><title>Signed in</title><a id="callback" href="tavorin://callback?${pairs}">Return to Tavorin</a>`,
  );
}

// The transcript of an upload: what a real service would say, with what this
// one received, so a test sees the bytes arrived whole.
function tolvanTranscript(who, parts) {
  if (!parts) return json(400, { code: "invalid_form", message: "Expected a multipart form." });
  const file = parts.find((part) => part.name === "file");
  const model = parts.find((part) => part.name === "model");
  if (!file || !model) return json(400, { code: "invalid_form", message: "The form needs a file and a model." });
  return json(200, {
    subject: who.email,
    transcriptText: "Welcome to the weekly review.",
    text: "Welcome to the weekly review.",
    durationSeconds: 4.25,
    language: "en",
    model: model.value,
    segments: [
      { startMs: 0, endMs: 1800, text: "Welcome to the weekly review." },
      { startMs: 1800, endMs: 4250, text: "" },
    ],
    received: { fileName: file.fileName, contentType: file.contentType, size: file.size, sha256: file.sha256 },
  });
}

// The usage answers in the loose shapes older services answered: nested
// objects, other field names and numbers written as text.
function looseUsage(who) {
  return {
    "GET velomar/usage": () => ({
      subject: who.email,
      zevra: {
        status: "enabled",
        searchCreditsLimit: "100",
        searchCreditsUsed: "12",
        emailSendsLimit: 20,
        emailSendsUsed: 3,
        planRenewsOn: "2027-01-01",
        lastActivity: "2026-12-14T09:30:00Z",
        sessions: [
          { id: "z-1", type: "search", query: "marina permits", status: "ok", createdAt: "2026-12-14T09:30:00Z" },
          { id: "z-2", type: "send", subject: "Weekly summary", status: "failed", createdAt: "2026-12-13T08:00:00Z" },
        ],
      },
    }),
    "GET velomar/tolvan/usage": () => ({
      subject: who.email,
      state: "enabled",
      usage: {
        creditsLimit: "300",
        creditsUsed: "41",
        tiers: [
          { name: "LITE", credits: 20 },
          { tier: "advanced", usedCredits: 21, costPerMin: 3 },
        ],
        sessions: { succeeded: 7, failed: 1 },
        lastActivity: "2026-12-01T10:00:00Z",
      },
      events: [{ requestId: "t-1", model: "large-lite", durationSeconds: 1830, completedAt: "2026-12-01T10:00:00Z" }],
    }),
    "GET velomar/marlux/usage": () => ({
      subject: who.email,
      usage: {
        requestLimit: "500",
        usedRequests: 120,
        requests24h: 9,
        promptTokens24h: 1200,
        completionTokens24h: 340,
        spendToday: "0.5",
        averageLatencyMs: 812.6,
        errorRate: 2.345,
        windowLabel: "Calendar month (UTC)",
        lastActivity: "2026-12-14T09:30:00Z",
        sessions: [
          {
            requestId: "m-1",
            provider: "openai",
            model: "gpt-5.4-mini",
            status: "success",
            createdAt: "2026-12-14T09:30:00Z",
          },
        ],
      },
    }),
  };
}

// The hosted services' answers: each names the account it served.
function velomar(state, method, route, who, body, parts, query) {
  if (method === "POST" && route === "velomar/tolvan/transcribe") return tolvanTranscript(who, parts);
  const loose = state.usageShape === "loose" ? looseUsage(who)[`${method} ${route}`] : undefined;
  if (loose) return json(200, loose());
  const request = parseJson(body);
  const routes = {
    // What is left of each allowance, agreeing with the services' own answers below.
    "GET velomar/usage": () => ({
      subject: who.email,
      usage: {
        searchCredits: 88,
        reminderEmails: 17,
        tolvanMinutes: 259,
        marluxRequests: 380,
        syncEnabled: true,
        storage: { usedBytes: 1048576, limitBytes: 1073741824 },
        commits24h: 2,
        commitsToday: 1,
        commitsTodayLimit: 50,
        sessions: { succeeded: 4, failed: 0 },
      },
      limits: { searchCredits: 100, reminderEmails: 20, tolvanMinutes: 300, marluxRequests: 500 },
    }),
    "GET velomar/tolvan/usage": () => ({
      subject: who.email,
      creditsUsedThisBillingPeriod: 41,
      creditsRemaining: 259,
      creditsLimitPerMonth: 300,
      successfulJobs: 7,
      failedJobs: 1,
      lastUsedAt: "2026-12-01T10:00:00Z",
      creditPeriodStart: "2026-12-01T00:00:00Z",
      creditPeriodEnd: "2027-01-01T00:00:00Z",
      creditPeriodSource: "subscription",
      nextExpectedChargeAt: "2027-01-01T00:00:00Z",
      creditsByTier: { lite: 20, pro: 21 },
    }),
    "GET velomar/tolvan/models": () => [
      { id: "lite", label: "Tolvan Lite", creditsPerMin: 1 },
      { id: "pro", label: "Tolvan Pro", creditsPerMin: 3 },
    ],
    "GET velomar/marlux/status": () => ({
      subject: who.email,
      status: "active",
      serviceEnabled: true,
      message: "Routing is available.",
      fallbackEnabled: true,
    }),
    "GET velomar/marlux/usage": () => ({
      subject: who.email,
      usage: { requestsLimit: 500, requestsUsed: 120 },
      sessions: [],
    }),
    "GET velomar/marlux/models": () => ({ models: [{ id: "marlux-auto", label: "Marlux Auto" }] }),
    "POST velomar/marlux/route": () => ({
      content: `Routed for ${who.email}.`,
      model: "marlux-auto",
      usage: { inputTokens: 12, outputTokens: 4 },
    }),
    "POST velomar/zevra/search": () => ({
      results: [{ title: `Results for ${request?.query ?? ""}`, url: "https://example.com/a", snippet: "A result." }],
    }),
    "POST velomar/zevra/emails/send": () => zevraSend(state, who, request),
    "POST velomar/zevra/emails/schedule": () => zevraSchedule(state, who, request),
  };
  const answer = routes[`${method} ${route}`];
  if (answer) return json(200, answer());
  if (route.startsWith("velomar/sync/")) return syncRoute(state, method, route, who, request, query);
  return json(404, { code: "not_found", message: "No such route." });
}

const zevraEmailOf = (who, request) => ({
  account: who.email,
  to: Array.isArray(request?.to) ? request.to : [],
  subject: String(request?.subject ?? ""),
  body: String(request?.body ?? ""),
  requestId: typeof request?.requestId === "string" ? request.requestId : null,
});

function zevraSend(state, who, request) {
  const email = zevraEmailOf(who, request);
  const { sent } = state.zevraEmails;
  if (email.requestId && sent.some((entry) => entry.requestId === email.requestId))
    return { accepted: true, duplicate: true, subject: who.email };
  sent.push({ ...email, sentAt: new Date().toISOString() });
  return { accepted: true, subject: who.email };
}

function zevraSchedule(state, who, request) {
  const email = {
    ...zevraEmailOf(who, request),
    scheduleAt: typeof request?.scheduleAt === "string" ? request.scheduleAt : null,
  };
  const key = email.requestId ?? `unnamed-${randomUUID()}`;
  const replaced = state.zevraEmails.scheduled.has(key);
  state.zevraEmails.scheduled.set(key, { ...email, bookedAt: new Date().toISOString() });
  return { scheduled: true, replaced, subject: who.email };
}

function syncWorkspace(state, who) {
  let found = state.sync.workspaces.get(who.email);
  if (!found) {
    found = { id: `ws-${randomUUID()}`, devices: new Map(), entries: [], objects: new Map() };
    state.sync.workspaces.set(who.email, found);
  }
  return found;
}

const isHash = (value) => typeof value === "string" && /^[0-9a-f]{64}$/.test(value);

function grant(state, kind, workspace, contentHash, sizeBytes) {
  const token = base64url(randomBytes(18));
  state.sync.grants.set(token, { kind, workspace, contentHash, sizeBytes });
  return `${state.sync.storageBase}objects/${token}`;
}

// The sync routes, as the account `who` with the parsed JSON body `request`.
function syncRoute(state, method, route, who, request, query) {
  const workspace = syncWorkspace(state, who);
  const own = (id) => id === workspace.id;
  const body = request && typeof request === "object" && !Array.isArray(request) ? request : {};
  switch (`${method} ${route}`) {
    case "POST velomar/sync/register-device": {
      const fingerprint = typeof body.deviceFingerprint === "string" ? body.deviceFingerprint : "";
      if (!fingerprint)
        return json(400, { code: "fingerprint_required", message: "A device fingerprint is required." });
      if (!workspace.devices.has(fingerprint)) workspace.devices.set(fingerprint, `dev-${randomUUID()}`);
      return json(200, {
        deviceId: workspace.devices.get(fingerprint),
        workspace: { id: workspace.id, name: "Personal" },
      });
    }
    case "GET velomar/sync/manifest": {
      if (query.has("workspaceId") && !own(query.get("workspaceId")))
        return json(403, { code: "forbidden", message: "Not your workspace." });
      const since = Number(query.get("since") ?? 0);
      const limit = Math.min(Math.max(Number(query.get("limit") ?? 200), 1), 500);
      return json(200, {
        workspaceId: workspace.id,
        entries: workspace.entries.filter((entry) => entry.seq > since).slice(0, limit),
      });
    }
    case "POST velomar/sync/presign-upload": {
      if (!own(body.workspaceId)) return json(403, { code: "forbidden", message: "Not your workspace." });
      if (!isHash(body.contentHash) || !Number.isInteger(body.sizeBytes) || body.sizeBytes < 0)
        return json(400, { code: "invalid_object", message: "contentHash and sizeBytes are required." });
      const url = grant(state, "upload", workspace, body.contentHash, body.sizeBytes);
      return json(200, {
        url,
        method: "PUT",
        headers: { "x-tavorin-object": body.contentHash },
        objectKey: `objects/${body.contentHash}`,
      });
    }
    case "POST velomar/sync/presign-download": {
      if (!own(body.workspaceId)) return json(403, { code: "forbidden", message: "Not your workspace." });
      if (!workspace.objects.has(body.contentHash))
        return json(404, { code: "object_missing", message: "No such object." });
      return json(200, { url: grant(state, "download", workspace, body.contentHash, null), method: "GET" });
    }
    case "POST velomar/sync/commit": {
      if (!own(body.workspaceId)) return json(403, { code: "forbidden", message: "Not your workspace." });
      const head = workspace.entries.filter((entry) => entry.pathHmac === body.pathHmac).at(-1);
      if ((head?.versionId ?? null) !== (body.expectedHeadVersionId ?? null))
        return json(409, { code: "head_mismatch", message: "The snapshot changed since it was read." });
      if (!workspace.objects.has(body.contentHash))
        return json(422, { code: "object_missing", message: "No uploaded object has this hash." });
      const entry = {
        seq: workspace.entries.length + 1,
        versionId: `ver-${randomUUID()}`,
        parentVersionId: head?.versionId ?? null,
        op: body.op === "delete" ? "delete" : "upsert",
        pathHmac: body.pathHmac,
        contentHash: body.contentHash,
        sizeBytes: workspace.objects.get(body.contentHash).length,
        encryptedMeta: body.encryptedMeta,
        metaNonce: body.metaNonce,
        deviceId: body.deviceId,
        committedAt: new Date().toISOString(),
      };
      workspace.entries.push(entry);
      return json(200, { versionId: entry.versionId, seq: entry.seq });
    }
    default:
      return json(404, { code: "not_found", message: "No such route." });
  }
}

// The object store: presigned PUTs and GETs, each checked against its grant.
function serveStorage(state, request, url, body) {
  const cors = {
    "Access-Control-Allow-Origin": "*",
    "Access-Control-Allow-Methods": "GET, PUT",
    "Access-Control-Allow-Headers": "content-type, x-tavorin-object",
    "Access-Control-Max-Age": "600",
  };
  const answer = (status, text = "") => ({ status, body: text, headers: { ...cors, "Content-Type": "text/plain" } });
  if (request.method === "OPTIONS") return answer(204);
  state.log.push({
    method: request.method,
    target: `storage:${url.pathname}`,
    headers: request.headers,
    body: `${body.length} bytes`,
    at: Date.now(),
  });
  const index = state.sync.storageScripted.findIndex((s) => s.method === null || s.method === request.method);
  if (index >= 0) {
    const scripted = state.sync.storageScripted[index];
    if (--scripted.times <= 0) state.sync.storageScripted.splice(index, 1);
    return answer(scripted.status, "scripted");
  }
  const token = url.pathname.startsWith("/objects/") ? url.pathname.slice("/objects/".length) : "";
  const granted = state.sync.grants.get(token);
  if (!granted) return answer(403, "unknown or used address");
  if (request.method === "PUT" && granted.kind === "upload") {
    const hash = createHash("sha256").update(body).digest("hex");
    if (body.length !== granted.sizeBytes) return answer(400, `size ${body.length} is not ${granted.sizeBytes}`);
    if (hash !== granted.contentHash) return answer(400, "content hash mismatch");
    state.sync.grants.delete(token);
    granted.workspace.objects.set(hash, body);
    return answer(200);
  }
  if (request.method === "GET" && granted.kind === "download") {
    const stored = granted.workspace.objects.get(granted.contentHash);
    return { status: 200, body: stored, headers: { ...cors, "Content-Type": "application/octet-stream" } };
  }
  return answer(405, "method not allowed for this address");
}

function serve(state, request, url, body, parts) {
  const route = url.pathname;
  if (request.method === "POST" && route === "/v1/auth/refresh") return refresh(state, body);
  if (request.method === "POST" && route === "/v1/auth/revoke") return revoke(state, request, body);
  if (request.method === "POST" && route === "/v1/auth/login") return signInAnswer(state, body, false);
  if (request.method === "POST" && route === "/v1/auth/register") return signInAnswer(state, body, true);
  if (request.method === "POST" && route === "/v1/auth/token") return exchangeCode(state, body);
  if (request.method === "GET" && ["/login", "/signup", "/auth/login/google"].includes(route))
    return signInPage(state, route.slice(1), url);
  if (request.method === "GET" && route === "/forgot-password")
    return html(200, "<!doctype html><title>Reset your password</title>");
  if (route.startsWith("/v1/velomar/")) {
    const who = bearerAccount(state, request);
    if (!who) return { status: 401, body: "", contentType: "text/plain" };
    return velomar(state, request.method, route.slice("/v1/".length), who, body, parts, url.searchParams);
  }
  return json(404, { code: "not_found", message: "No such route." });
}

// The control API. Answers JSON; nothing here is logged.
function control(state, request, route, body, server) {
  const given = parseJson(body) ?? {};
  switch (`${request.method} ${route}`) {
    case "GET /__control/log":
      return json(200, { requests: state.log });
    case "POST /__control/log/clear":
      state.log.length = 0;
      return json(200, {});
    case "POST /__control/sessions": {
      // A signed-in session as a sign-in would leave it: the refresh token to store.
      const who = account(state, String(given.email ?? "person@example.com"), given);
      const issued = issueTokens(state, who, randomUUID(), given.desktopSessionId ?? null);
      return json(200, {
        refreshToken: issued.refreshToken,
        accessToken: issued.accessToken,
        answer: JSON.parse(issued.body),
      });
    }
    case "POST /__control/accounts":
      account(state, String(given.email ?? ""), given);
      return json(200, {});
    case "POST /__control/next":
      // A client retries a request once when a connection it reused breaks, so
      // a dropped answer is only seen as one on a fresh connection: close the
      // idle ones first.
      if (given.drop === true) server.closeIdleConnections();
      state.scripted.push({
        method: given.method ?? null,
        path: given.path,
        status: given.status ?? 200,
        body: given.body ?? "",
        contentType: given.contentType ?? "application/json",
        drop: given.drop === true,
        delayMs: given.delayMs ?? 0,
        times: given.times ?? 1,
        passThrough: given.passThrough === true,
      });
      return json(200, {});
    case "POST /__control/usage-shape":
      // "strict" or "loose": the shape of the three usage answers.
      state.usageShape = given.shape === "loose" ? "loose" : "strict";
      return json(200, {});
    case "POST /__control/tokens":
      state.tokenShape = {
        style: given.style ?? "camel",
        expiresIn: given.expiresIn ?? 3600,
        expiresInText: given.expiresInText ?? null,
        omit: given.omit ?? [],
      };
      return json(200, {});
    case "POST /__control/refresh-tokens": {
      // Marks a refresh token "expired" or "revoked" as the service would.
      const entry = state.refreshTokens.get(given.refreshToken);
      if (!entry) return json(404, { message: "unknown refresh token" });
      entry.state = given.state;
      return json(200, {});
    }
    case "GET /__control/refresh-tokens":
      return json(200, { tokens: [...state.refreshTokens].map(([token, entry]) => ({ token, ...entry })) });
    case "POST /__control/access-tokens/expire":
      for (const entry of state.accessTokens.values()) entry.exp = 0;
      return json(200, {});
    case "POST /__control/sign-in-as":
      state.signInEmail = String(given.email);
      account(state, state.signInEmail, given);
      return json(200, {});
    case "POST /__control/sign-in-mode":
      if (!["redirect", "link", "wrong-state"].includes(given.mode))
        return json(400, { message: "unknown sign-in mode" });
      state.signInMode = given.mode;
      return json(200, {});
    case "GET /__control/zevra-emails":
      return json(200, { sent: state.zevraEmails.sent, scheduled: [...state.zevraEmails.scheduled.values()] });
    case "GET /__control/sign-ins":
      return json(200, { signIns: state.signIns });
    case "POST /__control/storage/next":
      state.sync.storageScripted.push({
        method: given.method ?? null,
        status: given.status ?? 500,
        times: given.times ?? 1,
      });
      return json(200, {});
    case "GET /__control/sync": {
      // The account's workspace: its devices, its manifest and its objects (base64).
      const found = state.sync.workspaces.get(
        String(new URL(request.url, "https://127.0.0.1").searchParams.get("email")),
      );
      if (!found) return json(404, { message: "no workspace" });
      return json(200, {
        id: found.id,
        devices: Object.fromEntries(found.devices),
        entries: found.entries,
        objects: Object.fromEntries([...found.objects].map(([hash, bytes]) => [hash, bytes.toString("base64")])),
      });
    }
    case "POST /__control/sync/repeat": {
      // Commits the newest entry of the account's workspace again `count` times,
      // as a long history would leave the manifest.
      const found = state.sync.workspaces.get(String(given.email));
      const last = found?.entries.at(-1);
      if (!last) return json(404, { message: "nothing to repeat" });
      for (let i = 0; i < Number(given.count ?? 1); i += 1) {
        const head = found.entries.at(-1);
        found.entries.push({
          ...last,
          seq: found.entries.length + 1,
          versionId: `ver-${randomUUID()}`,
          parentVersionId: head.versionId,
        });
      }
      return json(200, { count: found.entries.length });
    }
    default:
      return json(404, { message: "no such control route" });
  }
}

function takeScripted(state, method, route) {
  const index = state.scripted.findIndex((s) => s.path === route && (s.method === null || s.method === method));
  if (index < 0) return null;
  const scripted = state.scripted[index];
  if (--scripted.times <= 0) state.scripted.splice(index, 1);
  return scripted;
}

export async function runFakeHostedService() {
  const dir = mkdtempSync(path.join(tmpdir(), "tavorin-hosted-service-"));
  makeCertificates(dir);
  const state = makeState();
  const server = createServer(
    { key: readFileSync(path.join(dir, "server.key")), cert: readFileSync(path.join(dir, "server.pem")) },
    (request, response) => {
      const chunks = [];
      request.on("data", (chunk) => chunks.push(chunk));
      request.on("end", () => {
        const raw = Buffer.concat(chunks);
        chunks.length = 0;
        const form = parseMultipartForm(request.headers["content-type"], raw);
        const parts = form?.map((part) => ({
          name: part.name,
          fileName: part.fileName,
          contentType: part.contentType,
          size: part.data.length,
          sha256: createHash("sha256").update(part.data).digest("hex"),
          ...(part.fileName === null ? { value: part.data.toString("utf8") } : {}),
        }));
        const body = form ? "" : raw.toString("utf8");
        const url = new URL(request.url, "https://127.0.0.1");
        if (url.pathname.startsWith("/__control/")) {
          const answer = control(state, request, url.pathname, body, server);
          response.writeHead(answer.status, { "Content-Type": answer.contentType }).end(answer.body);
          return;
        }
        state.log.push({
          method: request.method,
          target: request.url,
          headers: request.headers,
          body,
          ...(parts ? { parts } : {}),
          at: Date.now(),
        });
        const scripted = takeScripted(state, request.method, url.pathname);
        // A pass-through script only delays (or drops) the service's own answer.
        const answer = scripted && !scripted.passThrough ? scripted : serve(state, request, url, body, parts);
        const send = () => {
          if (scripted?.drop) {
            request.socket.destroy();
            return;
          }
          response
            .writeHead(answer.status, { "Content-Type": answer.contentType, ...(answer.headers ?? {}) })
            .end(answer.body);
        };
        if (scripted?.delayMs) setTimeout(send, scripted.delayMs);
        else send();
      });
    },
  );
  const storage = createPlainServer((request, response) => {
    const chunks = [];
    request.on("data", (chunk) => chunks.push(chunk));
    request.on("end", () => {
      const answer = serveStorage(state, request, new URL(request.url, "http://127.0.0.1"), Buffer.concat(chunks));
      response.writeHead(answer.status, answer.headers).end(answer.body);
    });
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  await new Promise((resolve) => storage.listen(0, "127.0.0.1", resolve));
  state.sync.storageBase = `http://127.0.0.1:${storage.address().port}/`;
  const origin = `https://127.0.0.1:${server.address().port}`;
  const stop = () => {
    server.closeAllConnections?.();
    server.close();
    storage.closeAllConnections?.();
    storage.close();
    rmSync(dir, { recursive: true, force: true });
    process.exit(0);
  };
  process.on("SIGTERM", stop);
  process.on("SIGINT", stop);
  process.stdin.on("end", stop);
  process.stdin.on("close", stop);
  process.stdin.resume();
  process.stdout.write(
    `${JSON.stringify({
      webBase: `${origin}/`,
      apiBase: `${origin}/v1/`,
      caBundle: path.join(dir, "ca.pem"),
      storageBase: state.sync.storageBase,
    })}\n`,
  );
}

// For tests in JavaScript: starts the program and answers its addresses, a
// `control(method, route, body)` call and `close()`.
export async function startFakeHostedService() {
  const child = spawn(process.execPath, [thisFile], { stdio: ["pipe", "pipe", "inherit"] });
  const first = await new Promise((resolve, reject) => {
    const lines = createInterface({ input: child.stdout });
    lines.once("line", (line) => resolve(JSON.parse(line)));
    child.once("exit", (code) => reject(new Error(`the fake hosted service ended with ${code}`)));
  });
  const { Agent, request } = await import("node:https");
  const agent = new Agent({ ca: readFileSync(first.caBundle), keepAlive: false });
  const call = (method, route, body) =>
    new Promise((resolve, reject) => {
      const target = new URL(route.replace(/^\//, ""), first.webBase);
      const sent = request(target, { method, agent, headers: { "Content-Type": "application/json" } }, (response) => {
        const chunks = [];
        response.on("data", (chunk) => chunks.push(chunk));
        response.on("end", () =>
          resolve({
            status: response.statusCode,
            headers: response.headers,
            text: Buffer.concat(chunks).toString("utf8"),
          }),
        );
      });
      sent.on("error", reject);
      sent.end(body === undefined ? undefined : JSON.stringify(body));
    });
  return {
    ...first,
    request: call,
    control: async (method, route, body) => JSON.parse((await call(method, `__control/${route}`, body)).text),
    close: () =>
      new Promise((resolve) => {
        child.once("exit", () => resolve());
        child.stdin.end();
      }),
  };
}

if (process.argv[1] && path.resolve(process.argv[1]) === thisFile) await runFakeHostedService();
