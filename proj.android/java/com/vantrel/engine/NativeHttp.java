package com.vantrel.engine;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.net.HttpURLConnection;
import java.net.SocketTimeoutException;
import java.net.URL;
import java.util.concurrent.ConcurrentHashMap;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.ScheduledExecutorService;
import java.util.concurrent.ScheduledFuture;
import java.util.concurrent.ThreadFactory;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicBoolean;

/**
 * HTTP for the native library (libtunnelry.so), shipped with it: its HttpClient
 * hands each request to send() and gets the answer back through complete() on
 * the worker thread that performed it. HttpURLConnection is the same class on
 * Android and in a desktop JDK, so HTTPS uses the device's trust store.
 *
 * Every request ends in exactly one complete(): status 0 with an error text when
 * no answer came (refused, unreachable, timed out, cancelled), else the HTTP
 * status with the body (of error answers too) and an empty error text. The total
 * time-out covers the whole request; the connect time-out the connection alone.
 */
public final class NativeHttp {
    private NativeHttp() {}

    private static final ThreadFactory DAEMONS = new ThreadFactory() {
        @Override
        public Thread newThread(Runnable r) {
            Thread t = new Thread(r, "tunnelry-http");
            t.setDaemon(true);
            return t;
        }
    };
    private static final ExecutorService WORKERS = Executors.newCachedThreadPool(DAEMONS);
    private static final ScheduledExecutorService DEADLINES = Executors.newSingleThreadScheduledExecutor(DAEMONS);
    private static final ConcurrentHashMap<Long, HttpURLConnection> OPEN = new ConcurrentHashMap<>();
    private static final ConcurrentHashMap<Long, AtomicBoolean> CANCELLED = new ConcurrentHashMap<>();

    /** Starts one request and returns at once (called by the library, any thread). */
    public static void send(final long id, final String url, final boolean post, final byte[] body,
                            final String[] headers, final int connectTimeoutMs, final int totalTimeoutMs,
                            final int maxBytes) {
        CANCELLED.put(id, new AtomicBoolean(false));
        try {
            WORKERS.execute(new Runnable() {
                @Override
                public void run() {
                    perform(id, url, post, body, headers, connectTimeoutMs, totalTimeoutMs, maxBytes);
                }
            });
        } catch (RuntimeException e) {
            CANCELLED.remove(id);
            complete(id, 0, new byte[0], "cannot start the request: " + e);
        }
    }

    /** Ends a request in flight; its completion reports "cancelled". */
    public static void cancel(long id) {
        AtomicBoolean flag = CANCELLED.get(id);
        if (flag != null) flag.set(true);
        HttpURLConnection c = OPEN.get(id);
        if (c != null) c.disconnect();
    }

    private static final class TooLarge extends IOException {
        private static final long serialVersionUID = 1L;

        TooLarge() {
            super("response too large");
        }
    }

    private static void perform(long id, String url, boolean post, byte[] body, String[] headers,
                                int connectTimeoutMs, int totalTimeoutMs, int maxBytes) {
        int status = 0;
        byte[] data = new byte[0];
        String error = "";
        final AtomicBoolean timedOut = new AtomicBoolean(false);
        final AtomicBoolean cancelled = CANCELLED.get(id);
        HttpURLConnection connection = null;
        ScheduledFuture<?> deadline = null;
        try {
            URL u = new URL(url);
            String protocol = u.getProtocol();
            if (!"http".equals(protocol) && !"https".equals(protocol)) throw new IOException("unsupported URL");
            connection = (HttpURLConnection) u.openConnection();
            OPEN.put(id, connection);
            final HttpURLConnection c = connection;
            deadline = DEADLINES.schedule(new Runnable() {
                @Override
                public void run() {
                    timedOut.set(true);
                    c.disconnect();
                }
            }, totalTimeoutMs, TimeUnit.MILLISECONDS);
            if (cancelled != null && cancelled.get()) throw new IOException("cancelled");
            c.setConnectTimeout(connectTimeoutMs);
            c.setReadTimeout(totalTimeoutMs);
            c.setInstanceFollowRedirects(true);
            c.setUseCaches(false);
            for (String h : headers) {
                int colon = h.indexOf(':');
                if (colon <= 0) continue;
                c.setRequestProperty(h.substring(0, colon).trim(), h.substring(colon + 1).trim());
            }
            if (post) {
                c.setRequestMethod("POST");
                c.setDoOutput(true);
                // Streaming: the body is sent once, never again behind the caller's back.
                c.setFixedLengthStreamingMode(body.length);
                OutputStream out = c.getOutputStream();
                try {
                    out.write(body);
                } finally {
                    out.close();
                }
            } else {
                c.setRequestMethod("GET");
            }
            int code = c.getResponseCode();
            if (code < 0) throw new IOException("not an HTTP answer");
            InputStream in = code >= 400 ? c.getErrorStream() : c.getInputStream();
            if (in != null) {
                try {
                    data = readAll(in, maxBytes);
                } finally {
                    in.close();
                }
            }
            status = code;
        } catch (TooLarge e) {
            status = 0;
            data = new byte[0];
            error = e.getMessage();
        } catch (SocketTimeoutException e) {
            timedOut.set(true);
        } catch (IOException | RuntimeException e) {
            status = 0;
            data = new byte[0];
            error = e.getMessage() != null ? e.getMessage() : e.toString();
        } finally {
            if (deadline != null) deadline.cancel(false);
            OPEN.remove(id);
            CANCELLED.remove(id);
            if (connection != null) connection.disconnect();
        }
        if (cancelled != null && cancelled.get()) {
            status = 0;
            data = new byte[0];
            error = "cancelled";
        } else if (timedOut.get()) {
            status = 0;
            data = new byte[0];
            error = "timed out";
        }
        complete(id, status, data, error);
    }

    private static byte[] readAll(InputStream in, int maxBytes) throws IOException {
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        byte[] buffer = new byte[16384];
        int n;
        while ((n = in.read(buffer)) > 0) {
            if (out.size() + n > maxBytes) throw new TooLarge();
            out.write(buffer, 0, n);
        }
        return out.toByteArray();
    }

    /** The answer of request `id`, handed to the library. */
    private static native void complete(long id, int status, byte[] body, String error);
}
