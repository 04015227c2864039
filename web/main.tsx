import "./index.css";
import { startApp } from "./core/start";

startApp();
