// The room's page: one LiveKit room driven over the web channel's "bridge" object. It reports outcomes as
// short codes (never the server's words); the app turns them into its own texts.
"use strict";
(function () {
  const LK = window.LivekitClient;
  let bridge = null;
  let room = null;
  let shownSid = "";

  function describe(e) {
    if (!e) return "unknown";
    return (e.name ? e.name + ": " : "") + (e.message || String(e));
  }

  function connectCode(e) {
    if (LK && e instanceof LK.ConnectionError) {
      switch (e.reason) {
        case LK.ConnectionErrorReason.NotAllowed: return "denied";
        case LK.ConnectionErrorReason.ServerUnreachable: return "unreachable";
        case LK.ConnectionErrorReason.InternalError: return "internal";
        case LK.ConnectionErrorReason.Cancelled: return "cancelled";
        case LK.ConnectionErrorReason.LeaveRequest: return "left";
        case LK.ConnectionErrorReason.Timeout: return "timeout";
        case LK.ConnectionErrorReason.WebSocket: return "websocket";
        case LK.ConnectionErrorReason.ServiceNotFound: return "notFound";
      }
    }
    return "failed";
  }

  function mediaCode(e) {
    switch (e && e.name) {
      case "NotAllowedError": case "SecurityError": return "mediaDenied";
      case "NotFoundError": case "OverconstrainedError": return "mediaMissing";
      case "NotReadableError": case "AbortError": return "mediaBusy";
      case "PublishTrackError": return "publish";
    }
    return "mediaFailed";
  }

  function snapshot() {
    const people = [];
    if (!room) return people;
    room.remoteParticipants.forEach(function (p) {
      const video = [];
      p.videoTrackPublications.forEach(function (pub) {
        video.push({
          sid: pub.trackSid || "",
          allowed: pub.permissionStatus === "allowed",
          track: !!pub.track,
          muted: !!pub.isMuted,
        });
      });
      people.push({ identity: p.identity || "", name: p.name || "", video: video });
    });
    return people;
  }

  function report() { if (bridge) bridge.participants(snapshot()); }
  function tell(name) { report(); if (bridge) bridge.roomEvent(name); }

  function notice(text) {
    const n = document.getElementById("notice");
    n.textContent = text;
    n.style.display = text ? "flex" : "none";
  }

  function findTrack(sid) {
    let found = null;
    if (room) room.remoteParticipants.forEach(function (p) {
      p.videoTrackPublications.forEach(function (pub) {
        if (!found && pub.trackSid === sid && pub.track) found = pub.track;
      });
    });
    return found;
  }

  function show(sid) {
    const video = document.getElementById("video");
    const old = findTrack(shownSid);
    if (old) old.detach(video);
    shownSid = sid;
    const track = sid ? findTrack(sid) : null;
    if (!sid) { notice(""); return; }
    if (!track || track.kind !== "video") { notice("视频渲染不可用"); return; }
    try {
      track.attach(video);
      notice("");
    } catch (e) {
      console.warn("video render failed: " + describe(e));
      notice("视频渲染不可用");
    }
  }

  function makeRoom() {
    room = new LK.Room();
    room.on(LK.RoomEvent.Connected, function () { tell("connected"); });
    // A lost connection: the client tries to win it back (the signalling alone, then the whole session)
    // and says Reconnected, or Disconnected once it gives up.
    room.on(LK.RoomEvent.SignalReconnecting, function () { tell("reconnecting"); });
    room.on(LK.RoomEvent.Reconnecting, function () { tell("reconnecting"); });
    room.on(LK.RoomEvent.Reconnected, function () { tell("reconnected"); });
    room.on(LK.RoomEvent.Disconnected, function () { tell("disconnected"); });
    room.on(LK.RoomEvent.ParticipantConnected, function () { tell("participantConnected"); });
    room.on(LK.RoomEvent.ParticipantDisconnected, function () { tell("participantDisconnected"); });
    [LK.RoomEvent.TrackPublished, LK.RoomEvent.TrackUnpublished, LK.RoomEvent.TrackSubscribed,
     LK.RoomEvent.TrackUnsubscribed, LK.RoomEvent.TrackMuted, LK.RoomEvent.TrackUnmuted,
     LK.RoomEvent.TrackSubscriptionPermissionChanged, LK.RoomEvent.ParticipantNameChanged]
      .forEach(function (name) { room.on(name, report); });
    // Remote sound plays in elements of its own; the picture goes only where the app asks for it.
    room.on(LK.RoomEvent.TrackSubscribed, function (track) {
      if (track.kind === "audio") document.getElementById("audio").appendChild(track.attach());
      else if (track.sid === shownSid) show(shownSid);
    });
    room.on(LK.RoomEvent.TrackUnsubscribed, function (track) {
      if (track.kind === "audio") track.detach().forEach(function (el) { el.remove(); });
    });
  }

  function settle(call, promise, codeOf) {
    promise.then(function () { bridge.finished(call, ""); },
                 function (e) {
                   console.warn("room operation failed: " + describe(e));
                   bridge.finished(call, codeOf(e));
                 });
  }

  function start(channel) {
    bridge = channel.objects.bridge;
    if (!LK || !LK.Room) { bridge.ready(""); return; }
    LK.setLogLevel("warn");
    makeRoom();
    bridge.connectRequested.connect(function (call, url, token, limits) {
      // The app waits out the sum of these (and the client's fixed ones), so they are given explicitly.
      const options = {
        websocketTimeout: limits.websocketTimeout,
        peerConnectionTimeout: limits.peerConnectionTimeout,
        maxRetries: limits.maxRetries,
      };
      console.info("connect limits: websocket " + options.websocketTimeout + " ms, peer connection " +
                   options.peerConnectionTimeout + " ms, retries " + options.maxRetries);
      settle(call, room.connect(url, token, options), connectCode);
    });
    bridge.microphoneRequested.connect(function (call, on) {
      settle(call, room.localParticipant.setMicrophoneEnabled(on), mediaCode);
    });
    bridge.cameraRequested.connect(function (call, on) {
      settle(call, room.localParticipant.setCameraEnabled(on), mediaCode);
    });
    bridge.disconnectRequested.connect(function (call) {
      settle(call, room.disconnect(), function () { return "failed"; });
    });
    bridge.renderRequested.connect(show);
    bridge.renderStopped.connect(function () { show(""); });
    bridge.ready(LK.version || "");
  }

  window.addEventListener("load", function () { new QWebChannel(qt.webChannelTransport, start); });
})();
