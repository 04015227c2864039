import "./index.css";
import { startApp } from "./core/start";
import { registerServiceWorker } from "./desktop/service-worker";

startApp();
registerServiceWorker();
