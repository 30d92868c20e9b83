#!/usr/bin/env node
// zmodem_peer: zmodem.js as the far end of a line, on standard input and output, as a web
// terminal uses it.
//
//   zmodem_peer send FILE...     waits for a receiver's ZRINIT, then sends the files
//   zmodem_peer receive DIR      waits for a sender's ZRQINIT, then stores what it is offered
//
// Exits with 0 when the session ended as agreed, 1 otherwise. Bytes that are not Zmodem (what
// the terminal would show) go to standard error. Where zmodem.js is installed is given by
// NODE_PATH.
'use strict';

const fs = require('fs');
const path = require('path');
const Zmodem = require('zmodem.js');

const [mode, ...rest] = process.argv.slice(2);
if (!['send', 'receive'].includes(mode) || rest.length === 0) {
    process.stderr.write('usage: zmodem_peer send FILE... | receive DIR\n');
    process.exit(2);
}

let ended = false;
function finish(code, why) {
    if (ended)
        return;
    ended = true;
    if (why)
        process.stderr.write(`zmodem_peer: ${why}\n`);
    // What the session still has to say (the last header, "OO") must reach the line first.
    process.stdout.end(() => process.exit(code));
    setTimeout(() => process.exit(code), 2000).unref();
}

function sendFiles(session, files) {
    let bytesRemaining = files.reduce((sum, f) => sum + fs.statSync(f).size, 0);
    const sendOne = (index) => {
        if (index === files.length)
            return session.close().then(() => finish(0));
        const name = files[index];
        const data = fs.readFileSync(name);
        const offer = {
            name: path.basename(name),
            size: data.length,
            mtime: fs.statSync(name).mtime,
            files_remaining: files.length - index,
            bytes_remaining: bytesRemaining,
        };
        bytesRemaining -= data.length;
        return session.send_offer(offer).then((transfer) => {
            if (!transfer)
                return sendOne(index + 1);
            const Chunk = 65536;
            for (let at = 0; at < data.length; at += Chunk)
                transfer.send(Array.from(data.subarray(at, at + Chunk)));
            return transfer.end().then(() => sendOne(index + 1));
        });
    };
    return sendOne(0);
}

function receiveFiles(session, dir) {
    session.on('offer', (offer) => {
        const chunks = [];
        offer.on('input', (octets) => chunks.push(Buffer.from(octets)));
        offer.accept().then(() => {
            fs.writeFileSync(path.join(dir, path.basename(offer.get_details().name)), Buffer.concat(chunks));
        });
    });
    session.on('session_end', () => finish(0));
    session.start();
}

const sentry = new Zmodem.Sentry({
    to_terminal(octets) { process.stderr.write(Buffer.from(octets)); },
    sender(octets) { process.stdout.write(Buffer.from(octets)); },
    on_retract() {},
    on_detect(detection) {
        const session = detection.confirm();
        if (session.type !== mode) {
            finish(1, `the other end wants a ${session.type} session`);
            return;
        }
        const running = mode === 'send' ? sendFiles(session, rest) : (receiveFiles(session, rest[0]), null);
        if (running)
            running.catch((error) => finish(1, String(error)));
    },
});

process.stdin.on('data', (chunk) => {
    try {
        sentry.consume(Array.from(chunk));
    } catch (error) {
        finish(1, String(error));
    }
});
process.stdin.on('end', () => finish(1, 'the line closed before the session ended'));
